/*
 * Shows and edits the tick-box statements of one subject, grade level and, if chosen, branch in a
 * grid, together with the five level texts and the name of the free section. FormShow fills the
 * choice lists and sets the hook for new rows; FilterAnwenden then turns the choices into SQL and
 * reopens the query behind the grid. Moves, deletions and imports go through m_logik straight to
 * the database, past that open query, so their handlers call FilterAnwenden afterwards.
 * MasterdataDarf(62) is asked before each of these and before the texts are saved. FormCloseQuery
 * posts what is pending, and FormClose refreshes the stored subject order.
 */
#include "masterdata/ankreuzfloskelnbearbeiten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "masterdata/masterdatahooks.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/flowlayout.h"
#include "ui/modalhook.h"

TFrm_AnkreuzFloskeln::TFrm_AnkreuzFloskeln(db::Connection *connection, TSchulForm sf, QWidget *parent)
    : TStammdatenEditor(QStringLiteral("K_Ankreuzfloskeln"), parent), m_c(connection), m_sf(sf)
{
    setWindowTitle(QStringLiteral("Angaben für Ankreuzzeugnisse"));
    // Without a connection m_logik stays null, so the handlers test it before they act.
    if (m_c)
        m_logik = std::make_unique<TAnkreuzFloskelnLogik>(*m_c, sf);
    auto *lay = new QVBoxLayout(layMain);
    auto *oben = new QGroupBox(QStringLiteral("Kompetenzbeschreibungen"), layMain);
    auto *ol = new QVBoxLayout(oben);
    // the filters and the buttons wrap into a second row beside the student list of a small screen
    auto *filter = new TFlowLayout;
    cbxFach = new QComboBox(oben);
    cbxFach->setObjectName(QStringLiteral("cbxFach"));
    cbxFach->setMinimumWidth(240);
    cbxJahrgang = new QComboBox(oben);
    cbxJahrgang->setObjectName(QStringLiteral("cbxJahrgang"));
    cbxGliederung = new QComboBox(oben);
    cbxGliederung->setObjectName(QStringLiteral("cbxGliederung"));
    lblGliederung = new QLabel(QStringLiteral("Gliederung"), oben);
    chbxNurAktive = new QCheckBox(QStringLiteral("Nur \"Aktive\" Einträge zeigen"), oben);
    // Ticked before the signals are connected below, so the constructor does not run
    // FilterAnwenden.
    chbxNurAktive->setChecked(true);
    // a label stays beside its list
    const auto paar = [&](QLabel *label, QComboBox *liste) {
        auto *w = new QWidget(oben);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        label->setParent(w);
        liste->setParent(w);
        l->addWidget(label);
        l->addWidget(liste);
        filter->addWidget(w);
    };
    paar(new QLabel(QStringLiteral("Fach"), oben), cbxFach);
    paar(new QLabel(QStringLiteral("Jahrgang"), oben), cbxJahrgang);
    paar(lblGliederung, cbxGliederung);
    filter->addWidget(chbxNurAktive);
    auto knopf = [&](const char *name, const QString &text, const QString &tipp) {
        auto *b = new QPushButton(text, oben);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tipp);
        filter->addWidget(b);
        return b;
    };
    btnHoch10 =
        knopf("btnHoch10", QStringLiteral("⇈"), QStringLiteral("Um 10 Positionen nach oben verschieben"));
    btnHoch = knopf("btnHoch", QStringLiteral("↑"), QStringLiteral("Um eine Position nach oben verschieben"));
    btnRunter =
        knopf("btnRunter", QStringLiteral("↓"), QStringLiteral("Um eine Position nach unten verschieben"));
    btnRunter10 = knopf("btnRunter10", QStringLiteral("⇊"),
                        QStringLiteral("Um zehn Positionen nach unten verschieben"));
    btnImport = knopf("btnImport", QStringLiteral("Import"), QString());
    btnExport = knopf("btnExport", QStringLiteral("Export"), QString());
    ol->addLayout(filter);
    grdFloskeln = new DataGrid(oben);
    grdFloskeln->setObjectName(QStringLiteral("grdFloskeln"));
    grdFloskeln->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdFloskeln->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFloskeln->setRecordCountVisible(true);
    ol->addWidget(grdFloskeln, 1);
    lay->addWidget(oben, 1);
    auto *unten = new QGroupBox(
        QStringLiteral("Texte für Einstufungen / Frei definierbare Zeugnisrubrik (\"Sonstiges\")"), layMain);
    auto *ul = new QFormLayout(unten);
    for (int i = 0; i < 5; ++i) {
        edtStufe[i] = new QLineEdit(unten);
        edtStufe[i]->setMaxLength(100);
        ul->addRow(QStringLiteral("Stufe %1").arg(i + 1), edtStufe[i]);
    }
    edtSonst = new QLineEdit(unten);
    edtSonst->setMaxLength(100);
    ul->addRow(QStringLiteral("Frei definierbare Zeugnisrubrik"), edtSonst);
    lay->addWidget(unten);
    setHauptGrid(grdFloskeln);

    // activated fires on the user's choice alone, so FormShow can clear and refill the lists
    // without a query for each step.
    connect(cbxFach, &QComboBox::activated, this, [this](int) { FilterAnwenden(); });
    connect(cbxJahrgang, &QComboBox::activated, this, [this](int) { FilterAnwenden(); });
    connect(cbxGliederung, &QComboBox::activated, this, [this](int) { FilterAnwenden(); });
    connect(chbxNurAktive, &QCheckBox::toggled, this, [this](bool) { FilterAnwenden(); });
    connect(btnHoch, &QPushButton::clicked, this, [this] { DatensatzVerschieben(-1); });
    connect(btnRunter, &QPushButton::clicked, this, [this] { DatensatzVerschieben(1); });
    connect(btnHoch10, &QPushButton::clicked, this, [this] { DatensatzVerschieben(-10); });
    connect(btnRunter10, &QPushButton::clicked, this, [this] { DatensatzVerschieben(10); });
    connect(btnExport, &QPushButton::clicked, this, &TFrm_AnkreuzFloskeln::ExportAnkreuzFloskeln);
    connect(btnImport, &QPushButton::clicked, this, &TFrm_AnkreuzFloskeln::ImportAnkreuzFloskeln);
}

TFrm_AnkreuzFloskeln::~TFrm_AnkreuzFloskeln()
{
    // The grid lets go of the query first. The hook captures this, so it has to be cleared before
    // the form is gone, even if FormClose did not run.
    grdFloskeln->setDataset(nullptr);
    if (db::Query *q = query())
        q->onNewRecord = {};
}

db::Query *TFrm_AnkreuzFloskeln::query() const
{
    return Liste() ? Liste()->Datenquelle() : nullptr;
}

qint64 TFrm_AnkreuzFloskeln::FachKey() const
{
    return cbxFach->currentIndex() >= 0 ? cbxFach->currentData().toLongLong() : 0;
}

QString TFrm_AnkreuzFloskeln::Gliederung() const
{
    // Index 0 is the entry for all branches and -1 means an empty list; both give an empty string,
    // which FilterAnwenden and neueZeile read as no branch chosen.
    return cbxGliederung->currentIndex() > 0 ? cbxGliederung->currentData().toString() : QString();
}

void TFrm_AnkreuzFloskeln::FormShow()
{
    if (!m_logik || !query())
        return;
    // The active filter compares with "+", which NULL never equals, so rows without a mark would
    // stay hidden until they are given one here.
    m_c->execute(QStringLiteral("UPDATE K_Ankreuzfloskeln SET Aktiv = ? WHERE Aktiv IS NULL"),
                 {QStringLiteral("+")});
    // datenSpeichern writes back to this same row; an ID of 0, when none could be made, makes it
    // skip saving.
    m_datenId = m_logik->AnkreuzdatenSicherstellen();
    db::ResultSet rs;
    if (m_c->select(QStringLiteral("SELECT TextStufe1, TextStufe2, TextStufe3, TextStufe4, TextStufe5, "
                                   "BezeichnungSONST FROM K_Ankreuzdaten WHERE ID = ?"),
                    rs, {m_datenId}) &&
        !rs.rows.isEmpty()) {
        for (int i = 0; i < 5; ++i)
            edtStufe[i]->setText(rs.rows[0][i].toString());
        edtSonst->setText(rs.rows[0][5].toString());
    }
    // Kept for the sort values that neueZeile looks up. The free section is listed by its stored
    // name, so a name typed now appears in cbxFach when the form is shown again after saving.
    m_faecher = m_logik->Faecher();
    cbxFach->clear();
    for (const TAnkreuzFach &f : m_faecher)
        cbxFach->addItem(QStringLiteral("%1 (%2)").arg(f.Bezeichnung, f.FachKrz), f.ID);
    cbxFach->setCurrentIndex(cbxFach->count() > 0 ? 0 : -1);
    cbxJahrgang->clear();
    if (m_c->select(QStringLiteral("SELECT ASDJahrgang FROM EigeneSchule_Jahrgaenge ORDER BY Sortierung"),
                    rs))
        for (const QVariantList &z : rs.rows)
            if (!z[0].toString().isEmpty() && cbxJahrgang->findText(z[0].toString()) < 0)
                cbxJahrgang->addItem(z[0].toString());
    cbxJahrgang->setCurrentIndex(cbxJahrgang->count() > 0 ? 0 : -1);
    cbxGliederung->clear();
    const QList<QPair<QString, QString>> gliederungen = m_logik->Gliederungen();
    // Without branches cbxGliederung stays empty, which Gliederung() and the column hiding in
    // FilterAnwenden rely on. The items show the text but carry the code, the value that the
    // filter compares.
    if (!gliederungen.isEmpty()) {
        cbxGliederung->addItem(QStringLiteral("<Alle Gliederungen>"), QStringLiteral("<Alle>"));
        for (const auto &[sgl, text] : gliederungen)
            cbxGliederung->addItem(text.isEmpty() ? sgl : text, sgl);
        cbxGliederung->setCurrentIndex(0);
    }
    cbxGliederung->setVisible(!gliederungen.isEmpty());
    lblGliederung->setVisible(!gliederungen.isEmpty());
    // Without this right the form still filters and exports; moving, importing and editing in the
    // grid are off.
    const bool r62 = MasterdataDarf(62);
    for (QPushButton *b : {btnHoch, btnRunter, btnHoch10, btnRunter10})
        b->setVisible(r62);
    btnImport->setEnabled(r62);
    grdFloskeln->setReadOnly(!r62);
    // neueZeile uses m_logik and the query without testing them, so the hook may be set only
    // behind the test at the top of this method.
    query()->onNewRecord = [this](db::Dataset &) { neueZeile(); };
    FilterAnwenden();
    TStammdatenEditor::FormShow();
}

void TFrm_AnkreuzFloskeln::FilterAnwenden()
{
    db::Query *q = query();
    if (!q || cbxFach->currentIndex() < 0 || cbxJahrgang->currentText().isEmpty())
        return;
    QVariantList werte;
    const QString sql =
        TAnkreuzFloskelnLogik::FilterSql(FachKey(), chbxNurAktive->isChecked(), !Gliederung().isEmpty(),
                                         werte, cbxJahrgang->currentText(), Gliederung());
    // The grid is detached while the query closes and changes its SQL, then attached again.
    // Titles, value list and hidden columns follow after that, since spalte() asks the model of
    // the attached dataset. The values are bound by position, in the order FilterSql appended
    // them.
    grdFloskeln->setDataset(nullptr);
    q->close();
    q->setSql(sql);
    q->setParamCheck(false);
    q->setPositionalParams(werte);
    if (!q->open())
        Fehler(q->lastError());
    grdFloskeln->setDataset(q);
    const std::pair<const char *, const char *> titel[] = {
        {"Abschnitt", "Halbjahr"}, {"FloskelText", "Kompetenzbeschreibung"}, {"Jahrgang", "Jahrgang"}};
    for (const auto &[feld, t] : titel)
        grdFloskeln->setColumnTitle(QLatin1String(feld), QString::fromUtf8(t));
    grdFloskeln->setCheckBoxColumn(QStringLiteral("Aktiv"));
    // 0 means both halves and is also what neueZeile and Import put in by default.
    grdFloskeln->setValueList(QStringLiteral("Abschnitt"),
                              {{QStringLiteral("1"), QStringLiteral("1. Halbjahr")},
                               {QStringLiteral("2"), QStringLiteral("2. Halbjahr")},
                               {QStringLiteral("0"), QStringLiteral("Beide Halbjahre")}});
    // The grid's columns are the visible fields only, so a field's index is not its column.
    const auto spalte = [this](const char *feld) {
        const db::DatasetModel *m = grdFloskeln->datasetModel();
        return m ? m->columnForField(QLatin1String(feld)) : -1;
    };
    for (const char *versteckt : {"ID", "Fach_ID", "istASV", "FachSortierung", "Sichtbar"})
        if (const int c = spalte(versteckt); c >= 0)
            grdFloskeln->setColumnHidden(c, true);
    // The branch column only beside the branch choice.
    if (const int c = spalte("Gliederung"); c >= 0)
        grdFloskeln->setColumnHidden(c, cbxGliederung->count() == 0);
    if (const int c = spalte("FloskelText"); c >= 0)
        grdFloskeln->setColumnWidth(c, 520);
}

// Fills a new row with the values the current filter asks for, so that it still belongs to the
// list when FilterAnwenden reloads it. For ASV that is Fach_ID NULL and istASV 1; for a subject
// with ID 12 it is Fach_ID 12 and istASV 0.
void TFrm_AnkreuzFloskeln::neueZeile()
{
    db::Query *q = query();
    const qint64 key = FachKey();
    auto setzen = [q](const char *feld, const QVariant &v) {
        if (db::Field *f = q->findField(QLatin1String(feld)))
            f->setValue(v);
    };
    setzen("Jahrgang", cbxJahrgang->currentText());
    setzen("Abschnitt", 0);
    setzen("Aktiv", QStringLiteral("+"));
    if (!Gliederung().isEmpty())
        setzen("Gliederung", Gliederung());
    if (key < 0) {
        setzen("Fach_ID", QVariant());
        setzen("istASV", key == -1 ? 1 : 0);
        setzen("FachSortierung", key);
    } else {
        setzen("Fach_ID", key);
        setzen("istASV", 0);
        for (const TAnkreuzFach &f : m_faecher)
            if (f.ID == key)
                setzen("FachSortierung", f.Sortierung);
    }
    setzen("Sortierung", m_logik->NaechsteSortierung(key, cbxJahrgang->currentText()));
}

// Gives the IDs in display order, the order Verschieben moves within. Only the filtered rows are
// in it, so a move steps over hidden ones. Without a query or an ID field f is -1 and the loop
// does not start.
QList<qint64> TFrm_AnkreuzFloskeln::ids() const
{
    QList<qint64> l;
    db::Query *q = query();
    const int f = q ? q->fieldIndex(QStringLiteral("ID")) : -1;
    for (int r = 0; f >= 0 && r < q->recordCount(); ++r)
        l << q->rowValue(r, f).toLongLong();
    return l;
}

void TFrm_AnkreuzFloskeln::DatensatzVerschieben(int schritte)
{
    db::Query *q = query();
    if (!m_logik || !q || q->recordCount() == 0 || !MasterdataDarf(62))
        return;
    // Taken before FilterAnwenden reopens the query and the current row is lost; locate() at the
    // end finds it again.
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const QList<qint64> reihe = ids();
    QString fehler;
    // A false result has two meanings, told apart by the text: equal sort values or the end of the
    // list lead to the offer to renumber, other texts are shown as errors. Renumbering does not
    // repeat the move, so the user presses the button again.
    if (!m_logik->Verschieben(reihe, id, schritte, &fehler)) {
        if (fehler == QStringLiteral("Daten müssen reorganisiert werden")) {
            if (util::MessageDialog(fehler, util::mtInformation, util::mbOKCancel) == util::mrOk &&
                !m_logik->SortierungReorganisieren(reihe, &fehler))
                Fehler(fehler);
        } else {
            Fehler(fehler);
        }
    }
    FilterAnwenden();
    q->locate(QStringLiteral("ID"), id);
}

bool TFrm_AnkreuzFloskeln::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    // A true result lets the navigator carry on. Without the right, cancelling is the one action
    // let through.
    if (!MasterdataDarf(62))
        return aktion == TEditorNavAktion::Abbrechen;
    if (aktion != TEditorNavAktion::Loeschen)
        return true;
    // The navigator's own delete never runs: the students' ticks go with the statements.
    db::Query *q = query();
    QList<qint64> markiert;
    if (grdFloskeln->selectionModel())
        for (const QModelIndex &i : grdFloskeln->selectionModel()->selectedRows())
            markiert << q->rowValue(i.row(), q->fieldIndex(QStringLiteral("ID"))).toLongLong();
    // With zero or one marked row the current record is taken; with three marked rows those three
    // are deleted. An empty table leaves markiert empty, and neither question nor deletion
    // follows.
    if (markiert.size() <= 1 && q->recordCount() > 0)
        markiert = {q->fieldByName(QStringLiteral("ID"))->asLargeInt()};
    const QString frage =
        markiert.size() > 1
            ? QStringLiteral(
                  "Ausgewählte Datensätze löschen (Löschung erfolgt auch bei den Kompetenzbeschreibungen "
                  "der Schüler)?")
            : QStringLiteral(
                  "Datensatz löschen (Löschung erfolgt auch bei den Kompetenzbeschreibungen der Schüler)?");
    if (!markiert.isEmpty() &&
        util::MessageDialog(frage, util::mtConfirmation, util::mbYesNo) == util::mrYes) {
        QString fehler;
        if (!m_logik->Loeschen(markiert, &fehler))
            Fehler(fehler);
        FilterAnwenden();
    }
    return false;
}

void TFrm_AnkreuzFloskeln::ExportAnkreuzFloskeln()
{
    const QString datei =
        ui::askSaveFileName(this, QStringLiteral("Kompetenzen exportieren"), util::GetGroupDir(),
                            QStringLiteral("Excel-Dateien (*.xlsx)"), QStringLiteral("xlsx"));
    QString fehler;
    if (!datei.isEmpty() && m_logik && !m_logik->Export(datei, &fehler))
        Fehler(fehler);
}

void TFrm_AnkreuzFloskeln::ImportAnkreuzFloskeln()
{
    if (!m_logik || !MasterdataDarf(62))
        return;
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("Kompetenzen importieren"), util::GetGroupDir(),
                            QStringLiteral("Excel-Dateien (*.xls *.xlsx)"));
    if (datei.isEmpty())
        return;
    const TAnkreuzImportBericht b = m_logik->Import(datei);
    // There are three outcomes: an error text when the import failed, the count with the skipped
    // rows, or no message when nothing was skipped. The grid is reloaded after each of them.
    if (!b.ok)
        Fehler(b.fehler);
    else if (!b.uebersprungen.isEmpty())
        util::ShowMessageList(QStringList{QStringLiteral("Neue Einträge: %1").arg(b.neu)} + b.uebersprungen,
                              QStringLiteral("Kompetenzen importieren"));
    FilterAnwenden();
}

bool TFrm_AnkreuzFloskeln::AktionAusfuehren(const QString &aktion)
{
    // The names are compared with exact case, so the capital O in "ImpOrt" is part of the key.
    // Names not handled here go to the base class, whose answer is passed on.
    if (aktion == QLatin1String("Act_KatalogExt_AnkrFloskeln_ImpOrt"))
        ImportAnkreuzFloskeln();
    else if (aktion == QLatin1String("Act_KatalogExt_AnkrFloskeln_Export"))
        ExportAnkreuzFloskeln();
    else
        return TStammdatenEditor::AktionAusfuehren(aktion);
    return true;
}

void TFrm_AnkreuzFloskeln::datenSpeichern()
{
    if (!m_c || m_datenId <= 0 || !MasterdataDarf(62))
        return;
    QVariantList werte;
    for (QLineEdit *e : edtStufe)
        werte << e->text();
    werte << edtSonst->text() << m_datenId;
    if (!m_c->execute(
            QStringLiteral("UPDATE K_Ankreuzdaten SET TextStufe1 = ?, TextStufe2 = ?, TextStufe3 = ?, "
                           "TextStufe4 = ?, TextStufe5 = ?, BezeichnungSONST = ? WHERE ID = ?"),
            werte)) {
        Fehler(m_c->lastErrorText());
        // Leaving here keeps the setting in step with the table, as it changes only after a
        // successful UPDATE. A blank name is stored blank, while the setting then gets
        // "Sonstiges".
        return;
    }
    // The student records label the free section by the setting.
    if (TessilSettings)
        TessilSettings->FAnkreuzSONST =
            edtSonst->text().trimmed().isEmpty() ? QStringLiteral("Sonstiges") : edtSonst->text().trimmed();
}

bool TFrm_AnkreuzFloskeln::FormCloseQuery()
{
    // The order matters: an open cell editor has to hand its text to the query before the state is
    // tested and the row posted. A failed post answers false to the close request; a failure to
    // save the texts is reported, yet closing goes on.
    grdFloskeln->commitPendingEditor();
    db::Query *q = query();
    if (q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert) && !q->post()) {
        Fehler(q->lastError());
        return false;
    }
    datenSpeichern();
    return true;
}

void TFrm_AnkreuzFloskeln::FormClose()
{
    // FachSortierung is a copy of the subject's sort value, refreshed here for the whole table so
    // that changes to the order of subjects carry over. Rows without a Fach_ID find no subject and
    // get NULL.
    if (m_c)
        m_c->execute(QStringLiteral("UPDATE K_Ankreuzfloskeln SET FachSortierung = (SELECT F.Sortierung FROM "
                                    "EigeneSchule_Faecher F WHERE F.ID = K_Ankreuzfloskeln.Fach_ID)"));
    if (db::Query *q = query())
        q->onNewRecord = {};
    TStammdatenEditor::FormClose();
}
