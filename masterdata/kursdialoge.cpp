/*
 * Builds the dialogs for courses: creating one, assigning extra teachers, ticking grade levels,
 * choosing what a deletion covers and picking a continuation kind. Small helpers read the visible
 * grade levels and teachers, and each record's ID travels as item data or as a widget property, so
 * results are read back from there and not from the displayed text. Creating a course goes through
 * TKursOperationen, while the extra teachers are written here directly. The other three dialogs
 * change nothing in the database and just hold the choice. Grade level lists enter and leave as
 * comma-separated ID text, which TKursOperationen::IdListe turns into numbers.
 */
#include "masterdata/kursdialoge.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "masterdata/kursoperationen.h"

namespace {

// A missing connection or a failed select gives an empty list, the same result as no rows. The
// callers therefore need no error path: their lists simply stay empty.
QList<QVariantList> zeilen(db::Connection *con, const QString &sql, const QVariantList &werte = {})
{
    db::ResultSet rs;
    if (!con || !con->select(sql, rs, werte))
        return {};
    return rs.rows;
}

// The visible grade levels (ID, InternKrz) in their order.
QList<QPair<qint64, QString>> sichtbareJahrgaenge(db::Connection *con)
{
    QList<QPair<qint64, QString>> out;
    for (const QVariantList &r :
         zeilen(con,
                QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge where Sichtbar=? order "
                               "by Sortierung, ID"),
                {QStringLiteral("+")}))
        out.append({r.at(0).toLongLong(), r.at(1).toString()});
    return out;
}

// The ID goes with a text made of Kuerzel and Nachname, sorted by Kuerzel. Both the course leader
// box and the rows of the extra teachers use this list.
QList<QPair<qint64, QString>> sichtbareLehrer(db::Connection *con)
{
    QList<QPair<qint64, QString>> out;
    for (const QVariantList &r : zeilen(con,
                                        QStringLiteral("select ID, Kuerzel, Nachname from K_Lehrer where "
                                                       "Sichtbar=? order by Kuerzel"),
                                        {QStringLiteral("+")}))
        out.append(
            {r.at(0).toLongLong(), QStringLiteral("%1 – %2").arg(r.at(1).toString(), r.at(2).toString())});
    return out;
}

// Selects the entry by its stored data, not by its text. A value that is not in the box leaves the
// current selection as it is.
void waehle(QComboBox *box, const QVariant &wert)
{
    const int i = box->findData(wert);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// "OK" and "Abbrechen" under the dialog; OK accepts unless the dialog checks first.
void okAbbrechen(QDialog *dlg, QVBoxLayout *lay, QPushButton *&ok, QPushButton *&abbrechen, bool okSchliesst)
{
    // The accepted and rejected signals of the button box are not connected. Closing runs through
    // the clicked signals of the two buttons, so with okSchliesst false OK does nothing until the
    // dialog connects its own handler.
    auto *knoepfe = new QDialogButtonBox(dlg);
    ok = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    abbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    lay->addWidget(knoepfe);
    if (okSchliesst)
        QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(abbrechen, &QPushButton::clicked, dlg, &QDialog::reject);
}

} // namespace

// ---------------------------------------------------------------- new course

TFrm_NeuerKurs::TFrm_NeuerKurs(db::Connection *con, TSchulForm sf, QWidget *parent)
    : QDialog(parent), m_con(con)
{
    setObjectName(QStringLiteral("TFrm_NeuerKurs"));
    setWindowTitle(NeuerKursTitel(sf));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edKurzBez = new QLineEdit(this);
    edKurzBez->setObjectName(QStringLiteral("edKurzBez"));
    edKurzBez->setMaxLength(20);
    lblKurzBez = new QLabel(NeuerKursBezeichnung(sf), this);
    form->addRow(lblKurzBez, edKurzBez);
    lucbxFach = new QComboBox(this);
    lucbxFach->setObjectName(QStringLiteral("lucbxFach"));
    // The blank first entry carries an invalid QVariant, which toLongLong() turns into 0 and
    // toString() into an empty text. That is how btnOKClick recognises "nothing chosen"; the other
    // two boxes with a blank entry work the same way.
    lucbxFach->addItem(QString(), QVariant());
    for (const QVariantList &r :
         zeilen(con,
                QStringLiteral("select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher where Sichtbar=? "
                               "order by FachKrz"),
                {QStringLiteral("+")}))
        lucbxFach->addItem(QStringLiteral("%1 – %2").arg(r.at(1).toString(), r.at(2).toString()), r.at(0));
    form->addRow(QStringLiteral("Fach"), lucbxFach);
    lucbxKursart = new QComboBox(this);
    lucbxKursart->setObjectName(QStringLiteral("lucbxKursart"));
    lucbxKursart->addItem(QString(), QVariant());
    for (const QVariantList &r :
         zeilen(con, QStringLiteral("select KursartAllg, Bezeichnung from EigeneSchule_KursartAllg order by "
                                    "Sortierung, KursartAllg")))
        if (!r.at(0).toString().isEmpty() && lucbxKursart->findData(r.at(0)) < 0)
            lucbxKursart->addItem(QStringLiteral("%1 – %2").arg(r.at(0).toString(), r.at(1).toString()),
                                  r.at(0));
    // Adds the kinds that occur in EigeneSchule_Kursart but not yet in the box. It has to run
    // second: findData then skips a kind already added with its description, and a kind shared by
    // several rows appears once.
    for (const QVariantList &r : zeilen(con, QStringLiteral("select KursartAllg, InternBez from "
                                                            "EigeneSchule_Kursart order by Sortierung")))
        if (!r.at(0).toString().isEmpty() && lucbxKursart->findData(r.at(0)) < 0)
            lucbxKursart->addItem(r.at(0).toString(), r.at(0));
    form->addRow(QStringLiteral("Kursart"), lucbxKursart);
    lucbxLehrer = new QComboBox(this);
    lucbxLehrer->setObjectName(QStringLiteral("lucbxLehrer"));
    lucbxLehrer->addItem(QString(), QVariant());
    for (const auto &[id, text] : sichtbareLehrer(con))
        lucbxLehrer->addItem(text, id);
    form->addRow(QStringLiteral("Kursleitung"), lucbxLehrer);
    edWochenStd = new QSpinBox(this);
    edWochenStd->setObjectName(QStringLiteral("edWochenStd"));
    edWochenStd->setRange(0, 99);
    form->addRow(QStringLiteral("ZE/Woche"), edWochenStd);
    edZeugnisBez = new QLineEdit(this);
    edZeugnisBez->setObjectName(QStringLiteral("edZeugnisBez"));
    edZeugnisBez->setMaxLength(130);
    form->addRow(QStringLiteral("Zeugnisbezeichnung"), edZeugnisBez);
    cbxFortschreibungsart = new QComboBox(this);
    cbxFortschreibungsart->setObjectName(QStringLiteral("cbxFortschreibungsart"));
    // The key is stored as a one-character string, because btnOKClick reads it back with
    // toString() and takes the first character.
    for (const TFortschreibungsart &a : Fortschreibungsarten())
        cbxFortschreibungsart->addItem(QString::fromUtf8(a.gitter), QString(a.key));
    form->addRow(QStringLiteral("Fortschreibungsart"), cbxFortschreibungsart);
    lay->addLayout(form);
    auto *jg = new QGroupBox(QStringLiteral("Jahrgänge"), this);
    m_jgBox = jg;
    m_jgLayout = new QGridLayout(jg);
    lay->addWidget(jg);
    // OK must not close the dialog by itself here: btnOKClick checks the input first and calls
    // accept() only after the course has been created.
    okAbbrechen(this, lay, btnOK, btnCancel, false);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_NeuerKurs::btnOKClick);
    // Needs m_jgBox and m_jgLayout, so it comes after both are set. The empty list shows all
    // visible grade levels unticked.
    jahrgaengeZeigen({});
}

// Rebuilds the tick boxes. An empty list means no restriction: all visible levels appear,
// unticked. Otherwise only the listed levels that are also visible appear, already ticked.
void TFrm_NeuerKurs::jahrgaengeZeigen(const QList<qint64> &nur)
{
    // Deleting a widget also takes it out of its layout and parent, so the grid is free to be
    // filled from the first cell again. The list must be cleared afterwards, as it still holds the
    // deleted pointers.
    qDeleteAll(chbJahrgaenge);
    chbJahrgaenge.clear();
    int i = 0;
    for (const auto &[id, krz] : sichtbareJahrgaenge(m_con)) {
        if (!nur.isEmpty() && !nur.contains(id))
            continue;
        auto *c = new QCheckBox(krz, m_jgBox);
        c->setProperty("jahrgangId", id);
        c->setChecked(!nur.isEmpty());
        // Two columns, filled row by row: the third box shown has i = 2 and lands in row 1, column
        // 0. The counter skips filtered levels, so the grid has no gaps.
        m_jgLayout->addWidget(c, i / 2, i % 2);
        chbJahrgaenge << c;
        ++i;
    }
}

// Replaces the boxes completely, so ticks made before the call are lost. With "5,6" just these two
// levels are offered, both ticked; if no ID comes out of the text, all visible levels are offered
// unticked.
void TFrm_NeuerKurs::setJahrgang_IDs(const QString &ids)
{
    QList<qint64> liste;
    TKursOperationen::IdListe(ids, liste);
    jahrgaengeZeigen(liste);
}

// Joins the ticked IDs without outer commas, for example "5,6"; with no tick the result is empty.
QString TFrm_NeuerKurs::Jahrgang_IDs() const
{
    QStringList ids;
    for (QCheckBox *c : chbJahrgaenge)
        if (c->isChecked())
            ids << c->property("jahrgangId").toString();
    return ids.join(QLatin1Char(','));
}

// Takes the ID as text and ignores surrounding spaces, so " 12 " selects teacher 12. Empty text,
// text that is not a number and values below 1 leave the selection unchanged.
void TFrm_NeuerKurs::setLehrer(const QString &lehrerId)
{
    bool zahl = false;
    const qint64 id = lehrerId.trimmed().toLongLong(&zahl);
    if (zahl && id > 0)
        waehle(lucbxLehrer, id);
}

void TFrm_NeuerKurs::setFach_ID(qint64 fachId)
{
    if (fachId > 0)
        waehle(lucbxFach, fachId);
}

// Collects the input, runs the checks in a fixed order and creates the course. Each early return
// leaves the dialog open with the input intact, so the user can correct it and press OK again.
void TFrm_NeuerKurs::btnOKClick()
{
    TNeuerKurs k;
    k.sjaId = m_sjaId;
    TKursOperationen::IdListe(Jahrgang_IDs(), k.jahrgaenge);
    k.kurzBez = edKurzBez->text().trimmed();
    k.fachId = lucbxFach->currentData().toLongLong();
    k.kursartAllg = lucbxKursart->currentData().toString();
    k.lehrerId = lucbxLehrer->currentData().toLongLong();
    k.wochenStd = edWochenStd->value();
    k.zeugnisBez = edZeugnisBez->text().trimmed();
    const QString art = cbxFortschreibungsart->currentData().toString();
    // Without a stored key the course gets 'K'; the check also keeps at(0) from being called on an
    // empty string.
    k.fortschreibungsart = art.isEmpty() ? QLatin1Char('K') : art.at(0);

    // The first three checks, then the teacher warning, then the hours.
    const QString fehler = TKursOperationen::NeuerKursFehler(k);
    // The missing duration is recognised by its exact message text, so this literal must match the
    // one from NeuerKursFehler. If the two differed, the duration error would be shown at once and
    // end the method before the teacher warning.
    const bool stundenFehler = fehler == QLatin1String("Bitte geben Sie die Dauer ein");
    if (!fehler.isEmpty() && !stundenFehler) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return;
    }
    // Only a notice: there is no return, so a course can be created without a teacher, with
    // lehrerId 0.
    if (k.lehrerId <= 0)
        util::MessageDialog(QStringLiteral("Sie haben keine Lehrkraft ausgewählt"), util::mtWarning,
                            util::mbOK);
    if (stundenFehler) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return;
    }
    // A course without grade levels is allowed, but only after the user confirms with Yes.
    if (k.jahrgaenge.isEmpty() &&
        util::MessageDialog(QStringLiteral("Sie haben keinen Jahrgang ausgewählt...Trotzdem fortfahren"),
                            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    // The term is not an input field of this dialog, so the user cannot correct it here. Without
    // an ID above 0 nothing is looked up or written.
    if (m_sjaId <= 0) {
        util::MessageDialog(QStringLiteral("Falsche Angaben"), util::mtError, util::mbOK);
        return;
    }
    TKursOperationen op(m_con);
    // The duplicate check asks the database, so it comes after the checks that need only the
    // input. A duplicate is not forbidden; Yes creates the course all the same.
    if (op.NeuerKursDuplikat(k) &&
        util::MessageDialog(QStringLiteral("Ein Kurs mit der Bezeichnung \"%1\" existiert schon für die "
                                           "ausgewählten Jahrgänge...Trotzdem übernehmen?")
                                .arg(k.kurzBez),
                            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    // A result of 0 or less means failure, and the reason is then in op.Fehler(). m_neuId is
    // assigned in either case, so it holds a valid course ID only when the dialog was accepted.
    m_neuId = op.KursAnlegen(k);
    if (m_neuId <= 0) {
        util::MessageDialog(
            QStringLiteral("Der Kurs „%1“ konnte nicht angelegt werden: %2").arg(k.kurzBez, op.Fehler()),
            util::mtError, util::mbOK);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- extra teachers

TFrm_KursLehrer::TFrm_KursLehrer(db::Connection *con, qint64 kursId, QWidget *parent)
    : QDialog(parent), m_con(con), m_kursId(kursId)
{
    setObjectName(QStringLiteral("TFrm_KursLehrer"));
    setWindowTitle(QStringLiteral("Zusätzliche Lehrkräfte"));
    // Read once and kept, because ZeileHinzufuegen fills a separate box for each row from it. It
    // must be loaded before the first row is added.
    m_lehrer = sichtbareLehrer(con);
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lblKurs = new QLabel(this);
    lblFach = new QLabel(this);
    lblLeiter = new QLabel(this);
    lblWochenStd = new QLabel(this);
    form->addRow(QStringLiteral("Kurs"), lblKurs);
    form->addRow(QStringLiteral("Fach"), lblFach);
    form->addRow(QStringLiteral("Kursleitung"), lblLeiter);
    form->addRow(QStringLiteral("ZE/Woche"), lblWochenStd);
    lay->addLayout(form);
    // The left joins keep the course row when it has no subject or leader; those labels then stay
    // empty.
    const QList<QVariantList> kurs =
        zeilen(con,
               QStringLiteral("select K.KurzBez, F.FachKrz, L.Kuerzel, K.WochenStd from Kurse K left join "
                              "EigeneSchule_Faecher F on F.ID=K.Fach_ID left join K_Lehrer L on "
                              "L.ID=K.Lehrer_ID where K.ID=?"),
               {kursId});
    if (!kurs.isEmpty()) {
        lblKurs->setText(kurs.first().at(0).toString());
        lblFach->setText(kurs.first().at(1).toString());
        lblLeiter->setText(kurs.first().at(2).toString());
        lblWochenStd->setText(kurs.first().at(3).toString());
    }
    grdLehrer = new QTableWidget(0, 2, this);
    grdLehrer->setObjectName(QStringLiteral("grdLehrer"));
    grdLehrer->setHorizontalHeaderLabels({QStringLiteral("Lehrkraft"), QStringLiteral("ZE/Woche")});
    grdLehrer->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdLehrer->verticalHeader()->hide();
    lay->addWidget(grdLehrer, 1);
    auto *knoepfe = new QHBoxLayout;
    btnNeu = new QPushButton(QStringLiteral("Hinzufügen"), this);
    btnEntfernen = new QPushButton(QStringLiteral("Entfernen"), this);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addWidget(btnNeu);
    knoepfe->addWidget(btnEntfernen);
    knoepfe->addStretch(1);
    knoepfe->addWidget(btnSchliessen);
    lay->addLayout(knoepfe);
    connect(btnNeu, &QPushButton::clicked, this, [this] { ZeileHinzufuegen(); });
    // Removes the row from the table widget only. The database follows when Speichern writes the
    // whole table. currentRow() is -1 while no row is current.
    connect(btnEntfernen, &QPushButton::clicked, this, [this] {
        if (grdLehrer->currentRow() >= 0)
            grdLehrer->removeRow(grdLehrer->currentRow());
    });
    // Closing with this button saves first, and the dialog stays open when saving fails.
    connect(btnSchliessen, &QPushButton::clicked, this, &TFrm_KursLehrer::btnSchliessenClick);
    for (const QVariantList &r :
         zeilen(con,
                QStringLiteral("select Lehrer_ID, Anteil from KursLehrer where Kurs_ID=? order by Lehrer_ID"),
                {kursId}))
        ZeileHinzufuegen(r.at(0).toLongLong(), r.at(1).toDouble());
    resize(460, 360);
}

// Used both for stored assignments and for new blank rows. The teacher box and the hours field are
// cell widgets, not table items, so Speichern has to fetch them with cellWidget().
void TFrm_KursLehrer::ZeileHinzufuegen(qint64 lehrerId, double anteil)
{
    const int z = grdLehrer->rowCount();
    grdLehrer->insertRow(z);
    auto *box = new QComboBox(grdLehrer);
    box->addItem(QString(), QVariant());
    for (const auto &[id, text] : m_lehrer)
        box->addItem(text, id);
    if (lehrerId > 0)
        waehle(box, lehrerId);
    grdLehrer->setCellWidget(z, 0, box);
    auto *std = new QDoubleSpinBox(grdLehrer);
    std->setRange(0, 99);
    // Hours have one decimal. setValue rounds to that, so 1.76 becomes 1.8, and Speichern writes
    // the value held by the field.
    std->setDecimals(1);
    std->setValue(anteil);
    grdLehrer->setCellWidget(z, 1, std);
}

// Replaces all extra teachers of the course with the rows of the table. The rows are read and
// checked completely before the first statement, so a rejected input leaves the database
// untouched.
bool TFrm_KursLehrer::Speichern()
{
    if (!m_con)
        return false;
    QList<QPair<qint64, double>> neu;
    for (int z = 0; z < grdLehrer->rowCount(); ++z) {
        const auto *box = qobject_cast<QComboBox *>(grdLehrer->cellWidget(z, 0));
        const auto *std = qobject_cast<QDoubleSpinBox *>(grdLehrer->cellWidget(z, 1));
        // A row with the blank entry yields 0 and is skipped, so unfinished rows do not block
        // saving.
        const qint64 id = box ? box->currentData().toLongLong() : 0;
        if (id <= 0)
            continue;
        // Compares with the rows already collected. If teacher 7 stands in rows 0 and 2, the
        // message appears at row 2 and nothing is written.
        for (const auto &[schon, anteil] : std::as_const(neu))
            if (schon == id) {
                util::MessageDialog(QStringLiteral("Die Lehrkraft „%1“ ist dem Kurs mehrfach zugewiesen.")
                                        .arg(box->currentText()),
                                    util::mtError, util::mbOK);
                return false;
            }
        neu.append({id, std ? std->value() : 0.0});
    }
    // Opens a transaction only if none is running. Inside an outer one t stays null and the commit
    // is left to whoever started it.
    std::unique_ptr<db::Transaction> t;
    if (!m_con->inTransaction())
        t = std::make_unique<db::Transaction>(*m_con);
    // Runs even when no teacher was collected, so emptying the table removes all assignments of
    // the course.
    bool ok = m_con->execute(QStringLiteral("delete from KursLehrer where Kurs_ID=?"), {m_kursId});
    // The leading "ok &&" stops further inserts after the first failed statement, including a
    // failed delete. The commit below is then skipped as well.
    for (const auto &[id, anteil] : std::as_const(neu))
        ok = ok && m_con->execute(
                       QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (?, ?, ?)"),
                       {m_kursId, id, anteil});
    if (ok && t)
        ok = t->commit();
    if (!ok) {
        const QString text = m_con->lastErrorText();
        util::MessageDialog(
            QStringLiteral("Die zusätzlichen Lehrkräfte konnten nicht gespeichert werden: %1").arg(text),
            util::mtError, util::mbOK);
    }
    return ok;
}

void TFrm_KursLehrer::btnSchliessenClick()
{
    if (Speichern())
        accept();
}

// ---------------------------------------------------------------- grade levels

TFrm_KursJahrgaenge::TFrm_KursJahrgaenge(db::Connection *con, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_KursJahrgaenge"));
    auto *lay = new QVBoxLayout(this);
    lbJahrgaenge = new QListWidget(this);
    lbJahrgaenge->setObjectName(QStringLiteral("lbJahrgaenge"));
    // The connection is needed only for filling the list and is not kept. Each entry carries its
    // ID under Qt::UserRole, which the setter and getter below rely on.
    for (const auto &[id, krz] : sichtbareJahrgaenge(con)) {
        auto *item = new QListWidgetItem(krz, lbJahrgaenge);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lay->addWidget(lbJahrgaenge, 1);
    okAbbrechen(this, lay, btnOK, btnCancel, true);
    resize(340, 380);
}

// Unlike the dialog for a new course, this one keeps showing all visible levels and only sets the
// ticks. Levels not in the list are unticked, so a call replaces the previous selection.
void TFrm_KursJahrgaenge::setJahrgang_IDs(const QString &ids)
{
    QList<qint64> liste;
    TKursOperationen::IdListe(ids, liste);
    for (int i = 0; i < lbJahrgaenge->count(); ++i) {
        QListWidgetItem *item = lbJahrgaenge->item(i);
        item->setCheckState(liste.contains(item->data(Qt::UserRole).toLongLong()) ? Qt::Checked
                                                                                  : Qt::Unchecked);
    }
}

// The IDs come in the order of the list, not in the order passed to setJahrgang_IDs: "6,5" can
// come back as "5,6".
QString TFrm_KursJahrgaenge::Jahrgang_IDs() const
{
    QStringList ids;
    for (int i = 0; i < lbJahrgaenge->count(); ++i)
        if (lbJahrgaenge->item(i)->checkState() == Qt::Checked)
            ids << lbJahrgaenge->item(i)->data(Qt::UserRole).toString();
    return ids.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- delete

TFrm_KurseLoeschen::TFrm_KurseLoeschen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_KurseLoeschen"));
    setWindowTitle(QStringLiteral("Kurse löschen"));
    auto *lay = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Was soll gelöscht werden?"), this);
    auto *boxLay = new QVBoxLayout(box);
    chbKurs = new QCheckBox(QStringLiteral("Der Kurs selbst"), box);
    chbZuordnung = new QCheckBox(QStringLiteral("Zuweisung zum Kurs bei den Schülerdaten"), box);
    chbFach = new QCheckBox(QStringLiteral("Fach des Kurses bei den Schülerdaten"), box);
    for (QCheckBox *c : {chbKurs, chbZuordnung, chbFach})
        boxLay->addWidget(c);
    lay->addWidget(box);
    okAbbrechen(this, lay, btnOK, btnCancel, true);
    // The choice lives in m_wahl, which may change the other options on a click; zeigen() then
    // copies the result to the boxes. The clicked signal matters: setChecked() in zeigen() does
    // not emit it, so the update cannot trigger itself.
    connect(chbKurs, &QCheckBox::clicked, this, [this](bool an) {
        m_wahl.KursGeklickt(an);
        zeigen();
    });
    connect(chbFach, &QCheckBox::clicked, this, [this](bool an) {
        m_wahl.FachGeklickt(an);
        zeigen();
    });
    // This flag is stored directly and needs no refresh, since it changes no other option.
    connect(chbZuordnung, &QCheckBox::clicked, this, [this](bool an) { m_wahl.zuordnung = an; });
    zeigen();
}

// Copies m_wahl to the boxes and must follow each change there that can affect more than one
// option. The assignment box can be operated only while zuordnungFrei is set.
void TFrm_KurseLoeschen::zeigen()
{
    chbKurs->setChecked(m_wahl.kurs);
    chbZuordnung->setChecked(m_wahl.zuordnung);
    chbZuordnung->setEnabled(m_wahl.zuordnungFrei);
    chbFach->setChecked(m_wahl.fach);
}

// ---------------------------------------------------------------- continuation kind

TFrm_Fortschreibungsart::TFrm_Fortschreibungsart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_Fortschreibungsart"));
    setWindowTitle(QStringLiteral("Fortschreibungsart auswählen"));
    auto *lay = new QVBoxLayout(this);
    // A button group is exclusive by default, so at most one kind is checked, and checkedButton()
    // later delivers it.
    m_gruppe = new QButtonGroup(this);
    for (const TFortschreibungsart &a : Fortschreibungsarten()) {
        auto *rb = new QRadioButton(QString::fromUtf8(a.dialog), this);
        rb->setProperty("art", QString(a.key));
        m_gruppe->addButton(rb);
        rbArten << rb;
        lay->addWidget(rb);
    }
    okAbbrechen(this, lay, btnOK, btnCancel, true);
    // No kind is preselected, so OK stays disabled until the first click on one. An accepted
    // dialog therefore has a selection.
    btnOK->setEnabled(false);
    connect(m_gruppe, &QButtonGroup::buttonClicked, this, [this] { btnOK->setEnabled(true); });
}

// Gives the key of the checked kind, or a null QChar while none is checked.
QChar TFrm_Fortschreibungsart::Fortschreibungsart() const
{
    QAbstractButton *b = m_gruppe->checkedButton();
    const QString art = b ? b->property("art").toString() : QString();
    return art.isEmpty() ? QChar() : art.at(0);
}
