/*
 * Writes consent flags for teachers and students, either for one learning platform or for one
 * consent kind. The platform dialog collects a platform, four choices and the persons, then passes
 * them to the writer, which updates a person's row where there is one and inserts it otherwise.
 * The teacher consent dialog writes nothing: it offers the kind and two choices through accessors,
 * in the form LehrerEinwilligungenSetzen takes them. Both dialogs use the same three-way boxes,
 * and the value kNichtAendern travels from the box to the SQL builder, where it keeps a column out
 * of the update.
 */
#include "masterdata/lernplattformeinwilligung.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/util/messagedialog.h"

namespace {

// The three choices of a flag with their keys.
QComboBox *lpWahlBox(QWidget *parent, const char *name)
{
    // The item data carries the value, not the position: position 0 is -1, position 1 is 1 and
    // position 2 is 0. Readers therefore go through currentData().
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QStringLiteral("Nicht ändern"), kNichtAendern);
    c->addItem(QStringLiteral("Ja"), 1);
    c->addItem(QStringLiteral("Nein"), 0);
    return c;
}

// Selects by key, so the entries of lpWahlBox can be reordered without touching the callers. A key
// that is not in the box makes findData return -1 and clears the selection; currentData() then
// reads as 0, the same as "Nein", so pass one of the three keys.
void lpWahlSetzen(QComboBox *c, int wert)
{
    c->setCurrentIndex(c->findData(wert));
}

// Takes the first column of the result as the ids. A failed select gives the same empty list as a
// query without hits.
QList<qint64> lpIds(db::Connection &c, const QString &sql, const QVariantList &params)
{
    QList<qint64> ids;
    db::ResultSet rs;
    if (c.select(sql, rs, params))
        for (const QVariantList &z : rs.rows)
            ids << z.value(0).toLongLong();
    return ids;
}

} // namespace

// ---------------------------------------------------------------- the writer

QList<qint64> TLernplattformEinwilligungen::AlleSchueler()
{
    // Geloescht is a text flag compared with "-", not a number. The sort order fixes the order in
    // which Schreiben walks the persons.
    return lpIds(m_c,
                 QStringLiteral("SELECT ID FROM Schueler WHERE Status = ? AND Geloescht = ? ORDER BY ID"),
                 {2, QStringLiteral("-")});
}

QList<qint64> TLernplattformEinwilligungen::AlleLehrer()
{
    return lpIds(m_c, QStringLiteral("SELECT ID FROM K_Lehrer WHERE Sichtbar = ? ORDER BY ID"),
                 {QStringLiteral("+")});
}

// Looks up each person's row first and then picks UPDATE or INSERT. The result counts successful
// writes, not persons: with three ids, one existing row and four times "Nicht ändern", the
// existing row is left alone, two rows of zeros are inserted, the result is 2 and the progress
// runs 1, 2, 3.
int TLernplattformEinwilligungen::Schreiben(QChar art, const QList<qint64> &ids, qint64 plattform,
                                            const TLernplattformWahl &wahl,
                                            const std::function<void(int)> &fortschritt)
{
    // Every letter other than 'L' leads to the student table, so art has to be right when it
    // arrives here.
    const bool lehrer = art == QLatin1Char('L');
    // Table and column names are fixed here; only values are bound.
    const QString tabelle =
        lehrer ? QStringLiteral("LehrerLernplattform") : QStringLiteral("SchuelerLernplattform");
    const QString person = lehrer ? QStringLiteral("LehrerID") : QStringLiteral("SchuelerID");
    // The order must match the flag columns of the INSERT below, because its values are appended
    // in array order.
    const std::pair<const char *, int> flags[] = {{"EinwilligungAbgefragt", wahl.Abgefragt},
                                                  {"EinwilligungNutzung", wahl.Nutzung},
                                                  {"EinwilligungVideokonferenz", wahl.Videokonferenz},
                                                  {"EinwilligungAudiokonferenz", wahl.Audiokonferenz}};
    QStringList zuweisungen;
    QVariantList werte;
    // zuweisungen and werte grow together, so the placeholders and their values stay in step. With
    // 1, -1, 0, -1 the SET part names EinwilligungAbgefragt and EinwilligungVideokonferenz, and
    // werte is {1, 0}.
    for (const auto &[spalte, w] : flags)
        if (w != kNichtAendern) {
            zuweisungen << QStringLiteral("%1 = ?").arg(QLatin1String(spalte));
            werte << (w == 1 ? 1 : 0);
        }
    // Only the existence of the row matters, so the person column is enough.
    const QString lesen =
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND LernplattformID = ?").arg(person, tabelle);
    // With no flag chosen the SET part is empty and this is not valid SQL; the check on
    // zuweisungen in the loop keeps it from being run.
    const QString aendern = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND LernplattformID = ?")
                                .arg(tabelle, zuweisungen.join(QStringLiteral(", ")), person);
    const QString einfuegen =
        QStringLiteral("INSERT INTO %1 (%2, LernplattformID, CredentialID, EinwilligungAbgefragt, "
                       "EinwilligungNutzung, EinwilligungVideokonferenz, EinwilligungAudiokonferenz) "
                       "VALUES (?, ?, NULL, ?, ?, ?, ?)")
            .arg(tabelle, person);
    int geschrieben = 0, n = 0;
    for (qint64 id : ids) {
        db::ResultSet rs;
        bool ok = true;
        // A failed read is kept apart from an empty result: inserting after it could add a second
        // row for a person who already has one.
        if (!m_c.select(lesen, rs, {id, plattform}))
            ok = false;
        else if (!rs.rows.isEmpty()) {
            if (!zuweisungen.isEmpty()) {
                // A copy, because werte serves the next person again. The two keys follow the SET
                // values, as their placeholders do.
                QVariantList p = werte;
                p << id << plattform;
                ok = m_c.execute(aendern, p);
                geschrieben += ok ? 1 : 0;
            }
        } else {
            // A new row needs a value for all four flags, so "Nicht ändern" ends up as 0 here just
            // like "Nein".
            QVariantList p{id, plattform};
            for (const auto &f : flags)
                p << (f.second == 1 ? 1 : 0);
            ok = m_c.execute(einfuegen, p);
            geschrieben += ok ? 1 : 0;
        }
        if (!ok)
            util::MessageDialog(m_c.lastErrorText(), util::mtError, util::mbOK);
        // Failed and skipped persons count as well, so the last call reports ids.size() and a
        // progress bar reaches its end.
        if (fortschritt)
            fortschritt(++n);
    }
    return geschrieben;
}

// ---------------------------------------------------------------- learning-platform dialog

TFrm_GruppenLernplattform::TFrm_GruppenLernplattform(QWidget *parent) : QDialog(parent)
{
    // Only builds the widgets. FConnection and the other public fields can be set only after
    // construction, so the database is first read in Vorbereiten.
    setObjectName(QStringLiteral("Frm_GruppenLernplattform"));
    setWindowTitle(QStringLiteral("Einwilligungen für Lernplattformen"));
    auto *haupt = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbxLernplattform = new QComboBox(this);
    cbxLernplattform->setObjectName(QStringLiteral("cbxLernplattform"));
    cbxLernplattform->setMinimumWidth(260);
    form->addRow(QStringLiteral("Lernplattform"), cbxLernplattform);
    cbxAbgefragt = lpWahlBox(this, "cbxAbgefragt");
    cbxNutzung = lpWahlBox(this, "cbxNutzung");
    cbxVideo = lpWahlBox(this, "cbxVideo");
    cbxAudio = lpWahlBox(this, "cbxAudio");
    form->addRow(QStringLiteral("Einwilligung abgefragt"), cbxAbgefragt);
    form->addRow(QStringLiteral("Einwilligung Nutzung"), cbxNutzung);
    form->addRow(QStringLiteral("Einwilligung Videokonferenz"), cbxVideo);
    form->addRow(QStringLiteral("Einwilligung Audiokonferenz"), cbxAudio);
    haupt->addLayout(form);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    haupt->addWidget(ProgressBar);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnSchliessen);
    haupt->addLayout(knoepfe);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_GruppenLernplattform::btnOKClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    // The index is -1 when nothing is selected, for example after clear(), and OK goes off with
    // it.
    connect(cbxLernplattform, &QComboBox::currentIndexChanged, this,
            [this](int i) { btnOK->setEnabled(i >= 0); });
}

TFrm_GruppenLernplattform::~TFrm_GruppenLernplattform() = default;

void TFrm_GruppenLernplattform::showEvent(QShowEvent *event)
{
    // Filled before the base class handles the event, so the platforms are there when the dialog
    // appears.
    Vorbereiten();
    QDialog::showEvent(event);
}

void TFrm_GruppenLernplattform::Vorbereiten()
{
    // Runs once per dialog object, because a second run would throw away the user's choices.
    // FConnection and FLernplattformID must be set before the first call; later changes to them do
    // not alter the list or the preselection.
    if (m_vorbereitet)
        return;
    m_vorbereitet = true;
    cbxLernplattform->clear();
    db::ResultSet rs;
    if (FConnection && FConnection->isOpen() &&
        FConnection->select(
            QStringLiteral("SELECT ID, Bezeichnung FROM Lernplattformen ORDER BY Bezeichnung"), rs))
        for (const QVariantList &z : rs.rows)
            cbxLernplattform->addItem(z.value(1).toString(), z.value(0).toLongLong());
    for (QComboBox *c : {cbxAbgefragt, cbxNutzung, cbxVideo, cbxAudio})
        lpWahlSetzen(c, kNichtAendern);
    // An id of 0 or below means no preselection, and an id missing from the list gives -1 and
    // takes the same path. A platform that is found also presets the first two flags to "Ja",
    // while video and audio stay on "Nicht ändern".
    const int vorgewaehlt = FLernplattformID > 0 ? cbxLernplattform->findData(FLernplattformID) : -1;
    if (vorgewaehlt >= 0) {
        cbxLernplattform->setCurrentIndex(vorgewaehlt);
        lpWahlSetzen(cbxAbgefragt, 1);
        lpWahlSetzen(cbxNutzung, 1);
    } else {
        cbxLernplattform->setCurrentIndex(cbxLernplattform->count() > 0 ? 0 : -1);
    }
    // Set directly as well, since currentIndexChanged is not emitted when the index stays as it
    // was.
    btnOK->setEnabled(cbxLernplattform->currentIndex() >= 0);
}

TLernplattformWahl TFrm_GruppenLernplattform::Wahl() const
{
    TLernplattformWahl w;
    w.Abgefragt = cbxAbgefragt->currentData().toInt();
    w.Nutzung = cbxNutzung->currentData().toInt();
    w.Videokonferenz = cbxVideo->currentData().toInt();
    w.Audiokonferenz = cbxAudio->currentData().toInt();
    return w;
}

void TFrm_GruppenLernplattform::btnOKClick()
{
    // This method is public and can be called on a dialog that was not shown; the platforms are
    // then read here.
    Vorbereiten();
    if (!FConnection || cbxLernplattform->currentIndex() < 0)
        return;
    // Asked on each click and before any person is read, so a right withdrawn while the dialog is
    // open takes effect.
    if (!DarfSchreiben || !DarfSchreiben()) {
        util::MessageDialog(QStringLiteral("Sie haben für diesen Vorgang keine Berechtigung"), util::mtError,
                            util::mbOK);
        return;
    }
    const qint64 plattform = cbxLernplattform->currentData().toLongLong();
    const TLernplattformWahl wahl = Wahl();
    TLernplattformEinwilligungen schreiber(*FConnection);
    QList<std::pair<QChar, QList<qint64>>> laeufe;
    // With FAlle set, FGruppenart and FPersonenIDs are ignored. Students and teachers need
    // separate runs because art selects the table and the id column.
    if (FAlle) {
        laeufe << std::make_pair(QLatin1Char('S'), schreiber.AlleSchueler())
               << std::make_pair(QLatin1Char('L'), schreiber.AlleLehrer());
    } else {
        QList<qint64> ids;
        for (const QString &t : FPersonenIDs) {
            bool ok = false;
            // Entries that are not numbers are dropped: "12", " 7 " and "x" give 12 and 7.
            const qint64 id = t.trimmed().toLongLong(&ok);
            if (ok)
                ids << id;
        }
        laeufe << std::make_pair(FGruppenart, ids);
    }
    for (const auto &[art, ids] : laeufe) {
        // A QProgressBar with minimum and maximum 0 shows a busy animation, so an empty list still
        // gets a maximum of 1.
        ProgressBar->setMaximum(std::max<int>(1, int(ids.size())));
        ProgressBar->setValue(0);
        schreiber.Schreiben(art, ids, plattform, wahl, [this](int n) { ProgressBar->setValue(n); });
    }
    ProgressBar->setValue(0); // the dialog stays open for another platform
}

// ---------------------------------------------------------------- consent dialog

TFrm_AuswahlLehrerEinwilligung::TFrm_AuswahlLehrerEinwilligung(db::Dataset *einwilligungen, QWidget *parent)
    : QDialog(parent), m_daten(einwilligungen)
{
    // The data set arrives with the constructor, so the list can be filled right here instead of
    // on showing.
    setObjectName(QStringLiteral("Frm_AuswahlLehrerEinwilligung"));
    setWindowTitle(QStringLiteral("DSVGO-Einwilligung zuweisen"));
    auto *haupt = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbxEinwilligung = new QComboBox(this);
    cbxEinwilligung->setObjectName(QStringLiteral("cbxEinwilligung"));
    cbxEinwilligung->setMinimumWidth(280);
    form->addRow(QStringLiteral("DSVGO-Einwilligung"), cbxEinwilligung);
    cbxAbgefragt = lpWahlBox(this, "cbxAbgefragt");
    cbxZustimmung = lpWahlBox(this, "cbxZustimmung");
    form->addRow(QStringLiteral("Abgefragt"), cbxAbgefragt);
    form->addRow(QStringLiteral("Zustimmung"), cbxZustimmung);
    haupt->addLayout(form);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    haupt->addLayout(knoepfe);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxEinwilligung, &QComboBox::currentIndexChanged, this,
            [this](int i) { btnOK->setEnabled(i >= 0); });
    Vorbereiten();
}

TFrm_AuswahlLehrerEinwilligung::~TFrm_AuswahlLehrerEinwilligung() = default;

void TFrm_AuswahlLehrerEinwilligung::showEvent(QShowEvent *event)
{
    // No refill here: Vorbereiten would discard choices made between construction and showing.
    QDialog::showEvent(event);
}

void TFrm_AuswahlLehrerEinwilligung::Vorbereiten()
{
    cbxEinwilligung->clear();
    if (m_daten) {
        // The data set belongs to the caller, so it is opened only if closed and it is left open
        // afterwards.
        if (!m_daten->isActive())
            m_daten->open();
        // If one of the two fields is missing the list stays empty, and OK cannot be enabled.
        const int id = m_daten->fieldIndex(QStringLiteral("ID"));
        const int bez = m_daten->fieldIndex(QStringLiteral("Bezeichnung"));
        if (id >= 0 && bez >= 0)
            for (int row = 0; row < m_daten->recordCount(); ++row)
                cbxEinwilligung->addItem(m_daten->rowValue(row, bez).toString(),
                                         m_daten->rowValue(row, id).toLongLong());
    }
    // Adding the first entry to an empty combo box selects it, so the selection is taken back
    // after filling.
    cbxEinwilligung->setCurrentIndex(-1); // nothing chosen: OK stays off
    lpWahlSetzen(cbxAbgefragt, kNichtAendern);
    lpWahlSetzen(cbxZustimmung, kNichtAendern);
    btnOK->setEnabled(false);
}

// 0 stands for no selection; LehrerEinwilligungenSetzen refuses that value.
qint64 TFrm_AuswahlLehrerEinwilligung::DatenschutzID() const
{
    return cbxEinwilligung->currentIndex() >= 0 ? cbxEinwilligung->currentData().toLongLong() : 0;
}

int TFrm_AuswahlLehrerEinwilligung::Abgefragt() const
{
    return cbxAbgefragt->currentData().toInt();
}

int TFrm_AuswahlLehrerEinwilligung::Zustimmung() const
{
    return cbxZustimmung->currentData().toInt();
}

// Builds one UPDATE from the chosen flags and runs it per teacher. For abgefragt 1, zustimmung -1,
// kind 5 and teacher 12 it sets Abgefragt alone, with the values 1, 12, 5. After a failure the
// loop goes on, so a false result can still mean that other teachers were updated.
bool LehrerEinwilligungenSetzen(db::Connection &c, const QList<qint64> &lehrer, qint64 datenschutzId,
                                int abgefragt, int zustimmung)
{
    QStringList teile;
    QVariantList werte;
    if (abgefragt != kNichtAendern) {
        teile << QStringLiteral("Abgefragt = ?");
        werte << (abgefragt == 1 ? 1 : 0);
    }
    if (zustimmung != kNichtAendern) {
        // The consent itself is stored in the column Status.
        teile << QStringLiteral("Status = ?");
        werte << (zustimmung == 1 ? 1 : 0);
    }
    // Without a chosen flag the SET part would be empty, so nothing may be sent to the database.
    if (teile.isEmpty() || datenschutzId <= 0)
        return false;
    const QString sql =
        QStringLiteral("UPDATE LehrerDatenschutz SET %1 WHERE LehrerID = ? AND DatenschutzID = ?")
            .arg(teile.join(QStringLiteral(", ")));
    bool alle = true;
    for (qint64 id : lehrer) {
        QVariantList p = werte;
        p << id << datenschutzId;
        if (!c.execute(sql, p)) {
            util::MessageDialog(c.lastErrorText(), util::mtError, util::mbOK);
            alle = false;
        }
    }
    return alle;
}
