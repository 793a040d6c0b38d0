/*
 * Builds and runs the dialog in which school classes are edited: a list of classes on the left,
 * the fields and teachers of the current class on the right. FormCreate makes the widgets without
 * data, FormShow ties them to the query of the list object and fits them to the school form, and
 * FormClose unties them again. Plain fields go through the field binder; boxes with hooks or list
 * checks write through setzen(). A record change comes back through m_quelle, which redraws the
 * details and rereads the teachers. The free functions before the form hold rules that need no
 * widget. The list object has to be set before FormShow, or that method returns at once.
 */
#include "masterdata/klassenbearbeiten.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/klassendatenuebertragen.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulklasse.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

// One grid column: the field it shows and its heading. The order of the table below is the order
// on screen, because spaltenAufbauen walks it from left to right.
struct KlSpalte
{
    const char *feld;
    const char *titel;
};
const KlSpalte kKlSpalten[] = {{"Klasse", "Interne Bez."},      {"AdrMerkmal", "TSO"},
                               {"ASDKlasse", "Statistik-Bez."}, {"Jahrgang_ID", "Jahrgang"},
                               {"FKlasse", "Folgeklasse"},      {"Sichtbar", "Sichtbar"},
                               {"Sortierung", "Sortierung"}};

// Without a school object the form behaves as for sfG, so KlassenLayout then gives the two-box
// entry of grade and parallel class.
TSchulForm klSchulform()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

// The rows of a data set as (key, shown) pairs.
TFeldBinder::Werte klWerte(db::Dataset *d, const char *schluessel, const char *anzeige, bool leer = true)
{
    TFeldBinder::Werte w;
    if (leer)
        w.append({QString(), QString()});
    // A missing or closed data set still yields the blank entry when leer is true, so a box filled
    // from it can be emptied but offers nothing else.
    if (!d || !d->isActive())
        return w;
    const int k = d->fieldIndex(QLatin1String(schluessel));
    const int a = d->fieldIndex(QLatin1String(anzeige));
    // The field checks sit in the loop condition: if either field is unknown (index -1), no row is
    // read and the list ends after the blank entry.
    for (int r = 0; k >= 0 && a >= 0 && r < d->recordCount(); ++r)
        w.append({d->rowValue(r, k).toString(), d->rowValue(r, a).toString()});
    return w;
}

// Refills a box and keeps its chosen key. The key is read before clear(), which would lose it, and
// signals are blocked so that the refill does not look like a change. If the key is gone, findData
// gives -1 and max() turns that into 0, the first entry.
void klFuellen(QComboBox *c, const TFeldBinder::Werte &werte)
{
    const QString aktuell = c->currentData().toString();
    const QSignalBlocker sperre(c);
    c->clear();
    for (const auto &[k, t] : werte)
        c->addItem(t, k);
    c->setCurrentIndex(std::max(0, c->findData(aktuell)));
}

} // namespace

// ---------------------------------------------------------------- rules

QString KlasseASDAusName(const QString &klasse)
{
    // Trimming comes before the cut, so leading blanks do not use up any of the six characters.
    // Example: " 10a-bili" becomes "10A-BILI" and then "10A-BI".
    return klasse.trimmed().toUpper().left(6);
}

// Cuts by position: two characters of grade, then one of parallel class. "03B" gives "03" and "B";
// "03" gives "03" and an empty letter. Shorter input is no error, the parts just come out shorter
// or empty.
QPair<QString, QString> GSKlasseZerlegen(const QString &asdKlasse)
{
    return {asdKlasse.left(2), asdKlasse.mid(2, 1)};
}

// The reverse of GSKlasseZerlegen: "1E" and "A" give "1EA". It splits back correctly as long as
// the grade has two characters, as the entries of GSJahrgaenge do.
QString GSKlasseZusammensetzen(const QString &jahrgang, const QString &buchstabe)
{
    return jahrgang.trimmed() + buchstabe.trimmed();
}

// Each code has two characters because GSKlasseZerlegen cuts there; a code of another length would
// not be found again when a stored value is shown.
QStringList GSJahrgaenge()
{
    return {QStringLiteral("1E"), QStringLiteral("2E"), QStringLiteral("JU"), QStringLiteral("03"),
            QStringLiteral("04")};
}

// The entries "A" to "Z", one letter each, matching the single character GSKlasseZerlegen takes as
// the parallel class.
QStringList GSParallelitaeten()
{
    QStringList l;
    for (char c = 'A'; c <= 'Z'; ++c)
        l << QString(QLatin1Char(c));
    return l;
}

// Builds the row filter for the examination regulations. An empty result means that no filter
// could be built; the reason is then in meldung, if the caller passed one. The Schulgliederung is
// checked first, so with both values missing only its message is given.
QString PruefOrdnungFilter(const QString &sgl, const QString &asdJahrgang, const QString &schulformKrz,
                           QString *meldung)
{
    if (sgl.trimmed().isEmpty()) {
        if (meldung)
            *meldung = QStringLiteral("Keine Schulgliederung definiert");
        return {};
    }
    if (asdJahrgang.trimmed().isEmpty()) {
        if (meldung)
            *meldung = QStringLiteral("Kein Jahrgang definiert");
        return {};
    }
    // The dashes around the search value keep it from matching part of a longer key: "%-A-%" finds
    // "-A-B-" but not "-AB-". Both patterns go in with one arg() call, which replaces %1 and %2
    // together, so percent signs inside a pattern are not taken for placeholders.
    const QString f =
        QStringLiteral("PO_SGL LIKE %1 AND PO_Jahrgaenge LIKE %2")
            .arg(db::FilterExpression::quote(QStringLiteral("%-") + sgl.trimmed() + QStringLiteral("-%")),
                 db::FilterExpression::quote(QStringLiteral("%-") + asdJahrgang.trimmed() +
                                             QStringLiteral("-%")));
    // For "***" the school form is put in front as a further condition. The two LIKE conditions
    // stay, so a row must still list "-***-" and the grade.
    if (sgl.trimmed() == QLatin1String("***"))
        return QStringLiteral("PO_Schulform=%1 and ")
                   .arg(db::FilterExpression::quote(schulformKrz.trimmed())) +
               f;
    return f;
}

// Starts from the defaults of TKlassenLayout and changes what differs for a school form. A form
// without a case of its own keeps the defaults, apart from the summer term rule at the end.
TKlassenLayout KlassenLayout(TSchulForm sf, int anzJgsJahr)
{
    TKlassenLayout l;
    switch (sf) {
    case sfWB:
    case sfBK:
    case sfSB:
        l.klassenart = false;
        // Of the three forms handled here, sfBK and sfSB show the Fachklasse and sfWB does not;
        // the Klassenart is hidden for all three.
        l.fachklasse = sf != sfWB;
        break;
    case sfBF:
        l.klassenart = l.fachklasse = l.orgForm = l.pruefOrdnung = false;
        l.gliederungTitel = QStringLiteral("Lehrgang");
        l.tso = l.statistikSpalte = false;
        break;
    default:
        break;
    }
    // For sfG the two boxes take the place of the statistics name and the grade box. The grade
    // column goes too, and the statistics column gets a heading that names both parts of its
    // value.
    if (sf == sfG) {
        l.gsAuswahl = true;
        l.jahrgangSpalte = false;
        l.statistikTitel = QStringLiteral("Jahrg./Parallelität");
        l.ankreuzText = QStringLiteral("In dieser Klasse werden Ankreuzzeugnisse verwendet");
    }
    // The summer term box needs a count of exactly 2: with 1 or 4 it stays hidden, and for sfBF it
    // is hidden whatever the count.
    l.sommerSem = sf != sfBF && anzJgsJahr == 2;
    return l;
}

// VorOeffnen runs before the list is shown, so it can fill the box at the last moment. When it
// returns false the list stays closed; without a hook the box opens like a normal one.
void TKlassenAuswahl::showPopup()
{
    if (VorOeffnen && !VorOeffnen())
        return;
    QComboBox::showPopup();
}

// The list is closed first and NachSchliessen called after it. The hooks set in FormCreate use
// this to take back the filter set on opening; they must bear being called without an opening
// before, as FormClose does.
void TKlassenAuswahl::hidePopup()
{
    QComboBox::hidePopup();
    if (NachSchliessen)
        NachSchliessen();
}

// ---------------------------------------------------------------- form

TFrm_KlassenBearbeiten::TFrm_KlassenBearbeiten(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_KlassenBearbeiten"), parent)
{
    FormCreate();
}

TFrm_KlassenBearbeiten::~TFrm_KlassenBearbeiten()
{
    FormDestroy();
}

// Builds and connects the widgets once, before any data exists. Boxes created with an empty list
// get their entries in listenFuellen. The Folgeklasse, Prüfungsordnung, Fachklasse and the two
// grade boxes are not made by the binder, so they are shown in detailsAnzeigen and written through
// setzen().
void TFrm_KlassenBearbeiten::FormCreate()
{
    setWindowTitle(QStringLiteral("Klassen und Versetzungstabelle bearbeiten"));
    m_quelle = std::make_unique<db::DataSource>();
    m_binder = new TFeldBinder(m_quelle.get(), this);

    auto *haupt = new QHBoxLayout(layMain);
    haupt->setContentsMargins(0, 0, 0, 0);
    auto *pfeile = new QVBoxLayout;
    btnMoveUp = new QPushButton(QStringLiteral("↑"), layMain);
    btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    btnMoveDown = new QPushButton(QStringLiteral("↓"), layMain);
    btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
    for (QPushButton *b : {btnMoveUp, btnMoveDown}) {
        b->setFixedWidth(34);
        pfeile->addWidget(b);
    }
    pfeile->addStretch(1);
    haupt->addLayout(pfeile);

    auto *teiler = new QSplitter(Qt::Horizontal, layMain);
    haupt->addWidget(teiler, 1);
    grdList = new DataGrid(teiler);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setRecordCountVisible(true);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) {
        grdListGetCellParams(row, column, o);
    };
    // The menu is made from the actions added to the grid. FormShow switches the policy to no menu
    // for users who may only read, which also takes away the copy action.
    grdList->setContextMenuPolicy(Qt::ActionsContextMenu);
    mniCopyData = new QAction(QStringLiteral("Klassendaten kopieren"), grdList);
    mniCopyData->setObjectName(QStringLiteral("mniCopyData"));
    grdList->addAction(mniCopyData);
    setHauptGrid(grdList);

    pnlDetails = new QWidget(teiler);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *rechts = new QVBoxLayout(pnlDetails);
    auto *abschnitt = new QHBoxLayout;
    abschnitt->addWidget(new QLabel(QStringLiteral("Schuljahr:"), pnlDetails));
    lucbxSJA = new QComboBox(pnlDetails);
    lucbxSJA->setObjectName(QStringLiteral("lucbxSJA"));
    abschnitt->addWidget(lucbxSJA, 1);
    rechts->addLayout(abschnitt);

    auto *box = new QGroupBox(QStringLiteral("Klasse"), pnlDetails);
    auto *form = new QFormLayout(box);
    edKurzform = m_binder->text(QStringLiteral("Klasse"), box);
    edKurzform->setObjectName(QStringLiteral("edKurzform"));
    form->addRow(QStringLiteral("Interne Bezeichnung:"), edKurzform);
    edBezeichnung = m_binder->text(QStringLiteral("Bezeichnung"), box);
    form->addRow(QStringLiteral("Zusätzliche Bezeichnung:"), edBezeichnung);
    edASDKlasse = m_binder->text(QStringLiteral("ASDKlasse"), box);
    lblASDKlasse = new QLabel(QStringLiteral("Statistik-Bezeichnung:"), box);
    form->addRow(lblASDKlasse, edASDKlasse);
    lcbxASDJahrgang = m_binder->auswahl(QStringLiteral("Jahrgang_ID"), {}, box);
    lcbxASDJahrgang->setObjectName(QStringLiteral("lcbxASDJahrgang"));
    lblJahrgang = new QLabel(QStringLiteral("Jahrgang:"), box);
    form->addRow(lblJahrgang, lcbxASDJahrgang);
    // Both boxes sit in a widget of their own, so FormShow can show or hide the pair through the
    // parent of cbxGS_Jahrg. Putting them straight into the form would break that.
    auto *gs = new QWidget(box);
    auto *gsLay = new QHBoxLayout(gs);
    gsLay->setContentsMargins(0, 0, 0, 0);
    cbxGS_Jahrg = new QComboBox(gs);
    cbxGS_Jahrg->setObjectName(QStringLiteral("cbxGS_Jahrg"));
    cbxGS_Jahrg->addItems(GSJahrgaenge());
    cbxGS_Parall = new QComboBox(gs);
    cbxGS_Parall->setObjectName(QStringLiteral("cbxGS_Parall"));
    cbxGS_Parall->addItems(GSParallelitaeten());
    gsLay->addWidget(cbxGS_Jahrg);
    gsLay->addWidget(cbxGS_Parall);
    lblGS = new QLabel(QStringLiteral("Jahrgang/Parallelität:"), box);
    form->addRow(lblGS, gs);
    lcbxSchulgliederung = m_binder->auswahl(QStringLiteral("ASDSchulformNr"), {}, box);
    lblSchulgliederung = new QLabel(QStringLiteral("Schulgliederung:"), box);
    form->addRow(lblSchulgliederung, lcbxSchulgliederung);

    // This box is editable, so a class name can be typed as well as picked. The two ways arrive by
    // different signals, and typed text has to pass lcbxFKlasseNotInList before it is stored.
    lcbxFKlasse = new TKlassenAuswahl(box);
    lcbxFKlasse->setObjectName(QStringLiteral("lcbxFKlasse"));
    lcbxFKlasse->setEditable(true);
    form->addRow(QStringLiteral("Folgeklasse:"), lcbxFKlasse);
    lcbxVKlasse = m_binder->auswahl(QStringLiteral("VKlasse"), {}, box);
    form->addRow(QStringLiteral("Vorherige Klasse:"), lcbxVKlasse);

    lcbxPruefOrdnung = new TKlassenAuswahl(box);
    lcbxPruefOrdnung->setObjectName(QStringLiteral("lcbxPruefOrdnung"));
    lblPruefOrdnung = new QLabel(QStringLiteral("Prüfungsordnung:"), box);
    form->addRow(lblPruefOrdnung, lcbxPruefOrdnung);
    lcbxOrgForm = m_binder->auswahl(QStringLiteral("OrgFormKrz"), {}, box);
    lblOrgForm = new QLabel(QStringLiteral("Organisationsform:"), box);
    form->addRow(lblOrgForm, lcbxOrgForm);
    lcbxTSO = m_binder->auswahl(QStringLiteral("AdrMerkmal"), {}, box);
    form->addRow(QStringLiteral("Teilstandort:"), lcbxTSO);
    lcbxKlassenart = m_binder->auswahl(QStringLiteral("Klassenart"), {}, box);
    lblKlassenart = new QLabel(QStringLiteral("Klassenart:"), box);
    form->addRow(lblKlassenart, lcbxKlassenart);
    lcbxFachklasse = new TKlassenAuswahl(box);
    lcbxFachklasse->setObjectName(QStringLiteral("lcbxFachklasse"));
    lblFachklasse = new QLabel(QStringLiteral("Fachklasse:"), box);
    form->addRow(lblFachklasse, lcbxFachklasse);
    chbxSichtbar = m_binder->check(QStringLiteral("Sichtbar"), QStringLiteral("Sichtbar"), box);
    chbxNotenGesperrt =
        m_binder->check(QStringLiteral("NotenGesperrt"), QStringLiteral("Noteneingabe gesperrt"), box);
    chbxSommerSem =
        m_binder->check(QStringLiteral("SommerSem"),
                        QStringLiteral("Schüler der Klasse haben zu einem Sommersemester begonnen"), box);
    chbxAnkreuz =
        m_binder->check(QStringLiteral("Ankreuzzeugnisse"),
                        QStringLiteral("In dieser Klasse werden Ankreuzkompetenzen verwendet"), box);
    for (QCheckBox *c : {chbxSichtbar, chbxNotenGesperrt, chbxSommerSem, chbxAnkreuz})
        form->addRow(c);
    rechts->addWidget(box);

    auto *lehrerBox = new QGroupBox(QStringLiteral("Klassenlehrer"), pnlDetails);
    auto *lehrerLay = new QVBoxLayout(lehrerBox);
    navLehrer = new QToolBar(lehrerBox);
    navLehrer->setObjectName(QStringLiteral("navLehrer"));
    grdLehrer = new DataGrid(lehrerBox);
    grdLehrer->setObjectName(QStringLiteral("grdLehrer"));
    lehrerLay->addWidget(navLehrer);
    lehrerLay->addWidget(grdLehrer);
    rechts->addWidget(lehrerBox, 1);

    btnUpdateSchuelerdaten =
        new QPushButton(QStringLiteral("Aktuelle Angaben in Schülerdaten übernehmen"), pnlDetails);
    btnUpdateSchuelerdaten->setObjectName(QStringLiteral("btnUpdateSchuelerdaten"));
    btnExcelExport = new QPushButton(QStringLiteral("Excel-Export"), pnlDetails);
    btnExcelExport->setObjectName(QStringLiteral("btnExcelExport"));
    rechts->addWidget(btnUpdateSchuelerdaten);
    rechts->addWidget(btnExcelExport);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);

    // Every button of the teacher bar passes navLehrerBeforeAction first, which saves a pending
    // class. The inner lambda holds its own copy of tun, because it runs long after this function
    // has returned.
    const auto navKnopf = [this](const QString &text, auto &&tun) {
        QAction *a = navLehrer->addAction(text);
        connect(a, &QAction::triggered, this, [this, tun] {
            if (navLehrerBeforeAction())
                tun();
        });
    };
    // The new row gets its class and position from the onNewRecord handler set in
    // klassenlehrerLesen.
    navKnopf(QStringLiteral("Neu"), [this] {
        if (m_lehrer && m_lehrer->isActive())
            m_lehrer->append();
    });
    navKnopf(QStringLiteral("Löschen"), [this] {
        if (m_lehrer && m_lehrer->isActive() && !m_lehrer->isEmpty())
            m_lehrer->remove();
    });
    navKnopf(QStringLiteral("Speichern"), [this] {
        if (m_lehrer && m_lehrer->isActive() && !m_lehrer->post())
            Fehler(m_lehrer->lastError());
    });

    connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(); });
    connect(btnExcelExport, &QPushButton::clicked, this, [this] { btnExcelExportClick(); });
    connect(btnUpdateSchuelerdaten, &QPushButton::clicked, this, [this] { btnUpdateSchuelerdatenClick(); });
    connect(mniCopyData, &QAction::triggered, this, [this] { mniCopyDataClick(); });
    // editingFinished also comes when the field is left without a change; edKurzformExit therefore
    // looks at the record's state itself.
    connect(edKurzform, &QLineEdit::editingFinished, this, [this] { edKurzformExit(); });
    // activated is sent for a choice by the user, not for setCurrentIndex() in code. Showing
    // another record in these boxes therefore does not write anything back.
    connect(lcbxASDJahrgang, &QComboBox::activated, this, [this] { lcbxASDJahrgangKeyValueChanged(); });
    connect(lucbxSJA, &QComboBox::activated, this, [this] { lucbxSJAKeyValueChanged(); });
    connect(cbxGS_Jahrg, &QComboBox::activated, this, [this] { cbxGS_JahrgCloseUp(); });
    connect(cbxGS_Parall, &QComboBox::activated, this, [this] { cbxGS_ParallCloseUp(); });
    lcbxPruefOrdnung->VorOeffnen = [this] { return lcbxPruefOrdnungDropDown(); };
    lcbxPruefOrdnung->NachSchliessen = [this] { lcbxPruefOrdnungCloseUp(); };
    // The key comes from the box's own item. It does not depend on the filtered table, whose
    // filter may already be off when this runs.
    connect(lcbxPruefOrdnung, &QComboBox::activated, this,
            [this](int i) { setzen("PruefOrdnung", lcbxPruefOrdnung->itemData(i)); });
    lcbxFachklasse->VorOeffnen = [this] { return lcbxFachklasseDropDown(); };
    lcbxFachklasse->NachSchliessen = [this] { lcbxFachklasseCloseUp(); };
    connect(lcbxFachklasse, &QComboBox::activated, this,
            [this](int i) { setzen("Fachklasse_ID", lcbxFachklasse->itemData(i)); });
    // For typed text. The comparison with the stored value comes first, so walking through the
    // field neither puts the record into edit state nor complains about an old name that is not in
    // the list. Text that is refused is not written.
    connect(lcbxFKlasse->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = lcbxFKlasse->currentText().trimmed();
        if (text == wert("FKlasse").toString())
            return;
        // An empty entry is passed on as an invalid QVariant, not as an empty string, here and for
        // a picked entry below.
        if (lcbxFKlasseNotInList(text))
            setzen("FKlasse", text.isEmpty() ? QVariant() : QVariant(text));
    });
    connect(lcbxFKlasse, &QComboBox::activated, this, [this](int i) {
        const QString text = lcbxFKlasse->itemText(i);
        setzen("FKlasse", text.isEmpty() ? QVariant() : QVariant(text));
    });
    // A call that names a single field is ignored; one without a field redraws the details and,
    // for another class, rereads the teachers.
    m_quelle->onDataChange = [this](db::DataSource &, db::Field *f) {
        if (!f)
            dsKlassenDataChange();
    };
}

void TFrm_KlassenBearbeiten::FormDestroy()
{
    // The source lets go of the data set while both the source and this form still exist, so no
    // callback can reach a form that is being destroyed.
    m_quelle->setDataset(nullptr);
}

// The base class holds a general list object. The cast gives nullptr when none is set or it is of
// another type, so callers have to check the result.
TSchulKlasse *TFrm_KlassenBearbeiten::klassen() const
{
    return dynamic_cast<TSchulKlasse *>(Liste());
}

db::Query *TFrm_KlassenBearbeiten::daten() const
{
    return Liste() ? Liste()->Datenquelle() : nullptr;
}

// Reads a field of the current class. A closed query or an unknown field gives an invalid
// QVariant, which reads as "" or 0, so callers can convert it without a check of their own.
QVariant TFrm_KlassenBearbeiten::wert(const char *feld) const
{
    db::Query *q = daten();
    db::Field *f = q && q->isActive() ? q->findField(QLatin1String(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

// Writes one field of the current class but does not post it. False means nothing was written: no
// open query, no row, read-only, no such field, or the record could not be put into edit state.
bool TFrm_KlassenBearbeiten::setzen(const char *feld, const QVariant &v)
{
    db::Query *q = daten();
    if (!q || !q->isActive() || q->isEmpty() || NurLesen())
        return false;
    db::Field *f = q->findField(QLatin1String(feld));
    if (!f)
        return false;
    // Comes after the field lookup, so an unknown field name does not leave the record in edit
    // state. A record already being edited or inserted is used as it is.
    if (q->state() == db::DatasetState::Browse && !q->edit())
        return false;
    f->setValue(v);
    return true;
}

// The term picked in the box, else the school's current one, else 0. An empty box gives 0 and so
// falls through to the school's term.
int TFrm_KlassenBearbeiten::aktuellerAbschnitt() const
{
    const int gewaehlt = lucbxSJA->currentData().toInt();
    if (gewaehlt > 0)
        return gewaehlt;
    return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
}

// Prepares the dialog for the list object that has been set. The order matters: the grade query
// and m_layout must be ready before the lists and columns are built, and m_anzeigen is set near
// the end so that changes during the setup do not redraw half-filled boxes.
void TFrm_KlassenBearbeiten::FormShow()
{
    TSchulKlasse *k = klassen();
    db::Query *q = daten();
    if (!k || !q)
        return;
    db::Connection *con = q->connection();
    setWindowTitle(k->Name + QStringLiteral(" bearbeiten"));
    // 1. terms, grade levels, the list.
    m_abschnitte = std::make_unique<db::Query>(con);
    m_abschnitte->setSql(
        QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr, Abschnitt"));
    {
        const QSignalBlocker sperre(lucbxSJA);
        lucbxSJA->clear();
        if (m_abschnitte->open())
            for (int r = 0; r < m_abschnitte->recordCount(); ++r) {
                const int jahr = m_abschnitte->rowValue(r, 1).toInt();
                // Shows a term as year, two-digit next year and section: 2023 and 1 give
                // "2023/24.1". For 1999 the remainder is 0, and the padding makes it "1999/00.1".
                lucbxSJA->addItem(QStringLiteral("%1/%2.%3")
                                      .arg(jahr)
                                      .arg((jahr + 1) % 100, 2, 10, QLatin1Char('0'))
                                      .arg(m_abschnitte->rowValue(r, 2).toInt()),
                                  m_abschnitte->rowValue(r, 0));
            }
        // Starts at the school's current term; if the list lacks it, the first term is chosen.
        lucbxSJA->setCurrentIndex(
            std::max(0, lucbxSJA->findData(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0)));
    }
    m_jahrgaenge = std::make_unique<db::Query>(con);
    // listenFuellen and spaltenAufbauen read the first three columns by number, so the order of
    // the select list must stay. Hidden grade levels are left out and cannot be chosen.
    m_jahrgaenge->setSql(
        QStringLiteral("select ID, InternKrz, SGL, ASDJahrgang from EigeneSchule_Jahrgaenge where "
                       "Sichtbar='+' order by SGL, InternKrz"));
    if (!m_jahrgaenge->open())
        Fehler(m_jahrgaenge->lastError());
    k->MainGrID = grdList;
    k->setSortierArt(0);
    grdList->setDataset(q);
    // Titles, order and hidden columns are set up again after every reset of the model, as they
    // depend on the fields the data set has then.
    connect(grdList->model(), &QAbstractItemModel::modelReset, this, [this] { spaltenAufbauen(); });
    m_quelle->setDataset(q);

    // 2. read-only for the user.
    const bool nurLesen = NurLesen() || (EigeneSchuleObj && EigeneSchuleObj->NURLesen());
    m_binder->setReadOnly(nurLesen);
    grdList->setContextMenuPolicy(nurLesen ? Qt::NoContextMenu : Qt::ActionsContextMenu);
    // These widgets are outside the binder, so its setReadOnly does not reach them and they are
    // disabled one by one.
    for (QWidget *w : {static_cast<QWidget *>(lcbxFKlasse), static_cast<QWidget *>(lcbxPruefOrdnung),
                       static_cast<QWidget *>(lcbxFachklasse), static_cast<QWidget *>(cbxGS_Jahrg),
                       static_cast<QWidget *>(cbxGS_Parall), static_cast<QWidget *>(btnMoveUp),
                       static_cast<QWidget *>(btnMoveDown)})
        w->setEnabled(!nurLesen);

    // 3.-5. layout by school form.
    m_layout = KlassenLayout(klSchulform(), EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1);
    lcbxKlassenart->setVisible(m_layout.klassenart);
    lblKlassenart->setVisible(m_layout.klassenart);
    lcbxFachklasse->setVisible(m_layout.fachklasse);
    lblFachklasse->setVisible(m_layout.fachklasse);
    lcbxOrgForm->setVisible(m_layout.orgForm);
    lblOrgForm->setVisible(m_layout.orgForm);
    lcbxPruefOrdnung->setVisible(m_layout.pruefOrdnung);
    lblPruefOrdnung->setVisible(m_layout.pruefOrdnung);
    lblSchulgliederung->setText(m_layout.gliederungTitel + QLatin1Char(':'));
    for (QWidget *w : {static_cast<QWidget *>(edASDKlasse), static_cast<QWidget *>(lblASDKlasse),
                       static_cast<QWidget *>(lcbxASDJahrgang), static_cast<QWidget *>(lblJahrgang)})
        w->setVisible(!m_layout.gsAuswahl);
    cbxGS_Jahrg->parentWidget()->setVisible(m_layout.gsAuswahl);
    lblGS->setVisible(m_layout.gsAuswahl);
    chbxAnkreuz->setText(m_layout.ankreuzText);
    chbxSommerSem->setVisible(m_layout.sommerSem);
    // Right 12: the copy to the students.
    btnUpdateSchuelerdaten->setVisible(MasterdataDarf(12));

    // 6. lists, widths, the term's visible classes.
    listenFuellen();
    spaltenAufbauen();
    TStammdatenEditor::FormShow();
    NurSichtbarSetzen(NurSichtbareEintraege ? NurSichtbareEintraege() : true);
    AdjustComponents();
    // From here on record changes redraw the details. Those during the setup were ignored, so the
    // first display is called for directly below.
    m_anzeigen = true;
    if (q->isActive())
        q->first();
    detailsAnzeigen();
    // No class has the ID -1, so the next call reads the teachers in any case. Even an empty list,
    // whose ID reads as 0, differs from it.
    m_lehrerKlasse = -1;
    klassenlehrerLesen();
}

// Fills the choice lists that do not depend on the current class. The lists for Prüfungsordnung
// and Fachklasse are missing here on purpose: they are filtered by the class and filled when
// opened.
void TFrm_KlassenBearbeiten::listenFuellen()
{
    db::Query *q = daten();
    if (!q)
        return;
    TFeldBinder::Werte jg{{QString(), QString()}};
    if (m_jahrgaenge && m_jahrgaenge->isActive())
        for (int r = 0; r < m_jahrgaenge->recordCount(); ++r) {
            const QString sgl = m_jahrgaenge->rowValue(r, 2).toString();
            // The Schulgliederung in brackets tells grade levels with the same short name apart:
            // "05" with "R" is shown as "05 (R)", without one as "05".
            jg.append({m_jahrgaenge->rowValue(r, 0).toString(),
                       sgl.isEmpty()
                           ? m_jahrgaenge->rowValue(r, 1).toString()
                           : QStringLiteral("%1 (%2)").arg(m_jahrgaenge->rowValue(r, 1).toString(), sgl)});
        }
    klFuellen(lcbxASDJahrgang, jg);
    // Key and shown text are the same field here. Without an open catalogue only the blank entry
    // remains.
    TFeldBinder::Werte sgl{{QString(), QString()}};
    if (SchulgliederungObj && SchulgliederungObj->Datenquelle() &&
        SchulgliederungObj->Datenquelle()->isActive())
        sgl = klWerte(SchulgliederungObj->Datenquelle(), "SGL", "SGL");
    klFuellen(lcbxSchulgliederung, sgl);
    if (rest::DM_REST) {
        klFuellen(lcbxOrgForm, klWerte(rest::DM_REST->mtblOrgForm, "schluessel", "text"));
        klFuellen(lcbxKlassenart, klWerte(rest::DM_REST->mtblKlassenart, "schluessel", "text"));
    }
    // The current term's classes for the follow-up and previous class.
    m_folgeklassen = std::make_unique<db::Query>(q->connection());
    m_folgeklassen->setSql(
        QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=:SJA order by Klasse"));
    m_folgeklassen->setParam(QStringLiteral("SJA"), EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0);
    QStringList namen;
    if (m_folgeklassen->open())
        for (int r = 0; r < m_folgeklassen->recordCount(); ++r)
            namen << m_folgeklassen->rowValue(r, 1).toString();
    {
        // Clearing also drops the text shown in the box. FormShow calls detailsAnzeigen later,
        // which puts the value of the current class back.
        const QSignalBlocker sperre(lcbxFKlasse);
        lcbxFKlasse->clear();
        lcbxFKlasse->addItem(QString());
        lcbxFKlasse->addItems(namen);
    }
    TFeldBinder::Werte vk{{QString(), QString()}};
    for (const QString &n : std::as_const(namen))
        vk.append({n, n});
    klFuellen(lcbxVKlasse, vk);
    TFeldBinder::Werte tso{{QString(), QString()}};
    for (const char c : {'A', 'B', 'C', 'D'})
        tso.append({QString(QLatin1Char(c)), QString(QLatin1Char(c))});
    klFuellen(lcbxTSO, tso);
}

// Arranges the grid after kKlSpalten: listed fields are moved to the front in that order, and
// everything else is hidden. It is called on showing and after each model reset, so it must give
// the same result when repeated.
void TFrm_KlassenBearbeiten::spaltenAufbauen()
{
    db::Dataset *q = grdList->dataset();
    if (!q)
        return;
    QHeaderView *h = grdList->horizontalHeader();
    QSet<int> gezeigt;
    int ziel = 0;
    for (const KlSpalte &s : kKlSpalten) {
        const QString name = QLatin1String(s.feld);
        const int spalte = q->fieldIndex(name);
        // A field the query lacks, or one the layout switches off below, is skipped without using
        // up a position. The shown columns therefore stand without gaps.
        if (spalte < 0)
            continue;
        if ((name == QLatin1String("AdrMerkmal") && !m_layout.tso) ||
            (name == QLatin1String("ASDKlasse") && !m_layout.statistikSpalte) ||
            (name == QLatin1String("Jahrgang_ID") && !m_layout.jahrgangSpalte))
            continue;
        grdList->setColumnTitle(name, name == QLatin1String("ASDKlasse") ? m_layout.statistikTitel
                                                                         : QString::fromUtf8(s.titel));
        gezeigt.insert(spalte);
        // moveSection works with screen positions, and these shift with each move. That is why the
        // position of the column is asked for again each time.
        h->moveSection(h->visualIndex(spalte), ziel++);
    }
    // Sets the state of every column, not just the hidden ones, so a column that was hidden before
    // and is now listed appears again.
    for (int c = 0; c < q->fieldCount(); ++c)
        grdList->setColumnHidden(c, !gezeigt.contains(c));
    grdList->setCheckBoxColumn(QStringLiteral("Sichtbar"));
    DataGrid::ValueList jg;
    if (m_jahrgaenge && m_jahrgaenge->isActive())
        for (int r = 0; r < m_jahrgaenge->recordCount(); ++r)
            jg.append({m_jahrgaenge->rowValue(r, 0).toString(), m_jahrgaenge->rowValue(r, 1).toString()});
    // The grid shows the short name of the grade in place of its ID, without the Schulgliederung
    // that the box in the details adds.
    grdList->setValueList(QStringLiteral("Jahrgang_ID"), jg);
}

void TFrm_KlassenBearbeiten::AdjustComponents()
{
    // The size hint depends on which fields are visible, so this has to run after FormShow has
    // applied the layout.
    pnlDetails->setMinimumWidth(pnlDetails->sizeHint().width());
}

// Shows the current class: first the bound fields, then the boxes handled by hand. Their signals
// are blocked meanwhile, as these changes come from the data and not from the user.
void TFrm_KlassenBearbeiten::detailsAnzeigen()
{
    m_binder->anzeigen();
    const QString fk = wert("FKlasse").toString();
    {
        const QSignalBlocker sperre(lcbxFKlasse);
        const int i = lcbxFKlasse->findText(fk);
        // A name that is not in the list, such as one of another term, is shown as plain text, so
        // the stored value stays visible.
        if (i >= 0)
            lcbxFKlasse->setCurrentIndex(i);
        else
            lcbxFKlasse->setEditText(fk);
    }
    const QString po = wert("PruefOrdnung").toString();
    {
        const QSignalBlocker sperre(lcbxPruefOrdnung);
        // The box holds just the stored key until it is opened; then lcbxPruefOrdnungDropDown
        // replaces this entry with the full list and its names. The Fachklasse below works the
        // same way, with the ID as its text.
        lcbxPruefOrdnung->clear();
        lcbxPruefOrdnung->addItem(po, po);
    }
    const QString fkl = wert("Fachklasse_ID").toString();
    {
        const QSignalBlocker sperre(lcbxFachklasse);
        lcbxFachklasse->clear();
        lcbxFachklasse->addItem(fkl, fkl);
    }
    if (m_layout.gsAuswahl) {
        // "03B" selects "03" and "B". A part that is not in its box gives the index -1, which
        // leaves that box without a selection.
        const auto [jg, bs] = GSKlasseZerlegen(wert("ASDKlasse").toString());
        const QSignalBlocker s1(cbxGS_Jahrg), s2(cbxGS_Parall);
        cbxGS_Jahrg->setCurrentIndex(cbxGS_Jahrg->findText(jg));
        cbxGS_Parall->setCurrentIndex(cbxGS_Parall->findText(bs));
    }
}

void TFrm_KlassenBearbeiten::dsKlassenDataChange()
{
    // Blocks redraws before FormShow is done and after FormClose has begun, when the query is
    // refiltered or changed with no need to display it.
    if (!m_anzeigen)
        return;
    detailsAnzeigen();
    klassenlehrerLesen();
}

// Shows the teachers of the current class. Both queries are created on first use and kept; later
// calls just change the class ID and reopen the teacher rows.
void TFrm_KlassenBearbeiten::klassenlehrerLesen()
{
    db::Query *q = daten();
    const qint64 id = wert("ID").toLongLong();
    // The same class is not read again. A redraw after an edit thus leaves the teacher grid alone,
    // along with a row that is still being entered there.
    if (!q || id == m_lehrerKlasse)
        return;
    m_lehrerKlasse = id;
    if (!m_lehrerListe) {
        m_lehrerListe = std::make_unique<db::Query>(q->connection());
        m_lehrerListe->setSql(
            QStringLiteral("select ID, Kuerzel, Nachname, Vorname from K_Lehrer order by Nachname, "
                           "Vorname"));
        m_lehrerListe->open();
    }
    if (!m_lehrer) {
        m_lehrer = std::make_unique<db::Query>(q->connection());
        m_lehrer->setSql(
            QStringLiteral("select * from KlassenLehrer where Klassen_ID=:ID order by Reihenfolge"));
        m_lehrer->setUpdateTable(QStringLiteral("KlassenLehrer"));
        m_lehrer->setKeyFields(QStringLiteral("Klassen_ID;Lehrer_ID"));
        // Fills the class key, which the user does not see, and the next position: with a record
        // count of 2 the new row gets 3. The class comes from the member and not from a captured
        // ID, so the handler stays right when the query is reused for another class.
        m_lehrer->onNewRecord = [this](db::Dataset &d) {
            d.fieldByName(QStringLiteral("Klassen_ID"))->setValue(m_lehrerKlasse);
            d.fieldByName(QStringLiteral("Reihenfolge"))->setValue(d.recordCount() + 1);
        };
    }
    // The query is closed first because the new class ID takes effect when it is opened again.
    m_lehrer->close();
    m_lehrer->setParam(QStringLiteral("ID"), id);
    if (!m_lehrer->open())
        return;
    grdLehrer->setDataset(m_lehrer.get());
    DataGrid::ValueList lehrer;
    // The columns are read by number from the select list above: 0 is the ID, 2 and 3 make up
    // "Nachname, Vorname".
    for (int r = 0; r < m_lehrerListe->recordCount(); ++r)
        lehrer.append({m_lehrerListe->rowValue(r, 0).toString(),
                       QStringLiteral("%1, %2").arg(m_lehrerListe->rowValue(r, 2).toString(),
                                                    m_lehrerListe->rowValue(r, 3).toString())});
    grdLehrer->setValueList(QStringLiteral("Lehrer_ID"), lehrer);
    grdLehrer->setColumnTitle(QStringLiteral("Lehrer_ID"), QStringLiteral("Klassenlehrer"));
    NamenspaltenAnpassen(grdLehrer);
    // The class is the same in all rows and is filled in for new ones, so its column would tell
    // the user nothing.
    if (const int c = m_lehrer->fieldIndex(QStringLiteral("Klassen_ID")); c >= 0)
        grdLehrer->setColumnHidden(c, true);
}

// Sets off the classes marked as not visible ("-") with a slightly darker background. The colour
// is taken from the header's palette, so it follows the desktop theme; 108 divides its brightness
// by 1.08.
void TFrm_KlassenBearbeiten::grdListGetCellParams(int row, int, QStyleOptionViewItem &option)
{
    db::Dataset *q = grdList->dataset();
    const int s = q ? q->fieldIndex(QStringLiteral("Sichtbar")) : -1;
    if (s >= 0 && q->rowValue(row, s).toString() == QLatin1String("-"))
        option.backgroundBrush = grdList->horizontalHeader()->palette().color(QPalette::Window).darker(108);
}

void TFrm_KlassenBearbeiten::btnMoveUpClick()
{
    if (TSchulKlasse *k = klassen(); k && !NurLesen() && k->ZustandPruefen()) {
        k->EinsRunter();
        ReihenfolgeGeaendert = true;
    }
}

void TFrm_KlassenBearbeiten::btnMoveDownClick()
{
    if (TSchulKlasse *k = klassen(); k && !NurLesen() && k->ZustandPruefen()) {
        k->EinsHoch();
        ReihenfolgeGeaendert = true;
    }
}

void TFrm_KlassenBearbeiten::mniCopyDataClick()
{
    TSchulKlasse *k = klassen();
    if (!k || NurLesen() || !k->ZustandPruefen())
        return;
    // wert() gives 0 when there is no current record, and the test keeps DatenKopieren from being
    // called with that. After a successful copy the cursor goes to the name.
    const int id = wert("ID").toInt();
    if (id > 0 && k->DatenKopieren(id))
        edKurzform->setFocus();
}

// Proposes the statistics name from the class name for a new class. It runs each time the name
// field is left before the first save; for a class that is already stored the statistics name is
// left alone.
void TFrm_KlassenBearbeiten::edKurzformExit()
{
    db::Query *q = daten();
    if (!q || q->state() != db::DatasetState::Insert)
        return;
    setzen("ASDKlasse", KlasseASDAusName(edKurzform->text()));
    // setzen() changes the record but not the widgets, so the bound fields are redrawn to show the
    // proposal.
    m_binder->anzeigen();
}

// Fills the list just before it opens, reduced to the regulations that fit the Schulgliederung and
// grade of the class. False keeps the list closed, either without a word when the table is not
// there or after a message when a value is missing.
bool TFrm_KlassenBearbeiten::lcbxPruefOrdnungDropDown()
{
    db::MemTable *po = rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr;
    if (!po || !po->isActive())
        return false;
    QString asd;
    const QVariant jgId = wert("Jahrgang_ID");
    // The class stores the ID of its grade level, while the filter needs the ASDJahrgang. If the
    // lookup finds nothing, asd stays empty and PruefOrdnungFilter reports the missing grade.
    if (m_jahrgaenge && !jgId.isNull() && m_jahrgaenge->locate(QStringLiteral("ID"), jgId))
        asd = m_jahrgaenge->fieldByName(QStringLiteral("ASDJahrgang"))->asString();
    // For sfG no filter is set, so all regulations are offered and neither Schulgliederung nor
    // grade is needed.
    if (klSchulform() != sfG) {
        QString meldung;
        const QString filter =
            PruefOrdnungFilter(wert("ASDSchulformNr").toString(), asd,
                               EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(), &meldung);
        if (filter.isEmpty()) {
            util::MessageDialog(meldung, util::mtWarning, util::mbOK);
            return false;
        }
        // A filter the table cannot apply is dropped.
        if (po->setFilter(filter))
            po->setFiltered(true);
    }
    const QString aktuell = wert("PruefOrdnung").toString();
    // The rows are copied into the box, so the filter can be taken off on closing without emptying
    // the list.
    klFuellen(lcbxPruefOrdnung, klWerte(po, "PO_Krz", "PO_Name"));
    // The selection follows the record. If its regulation is not in the filtered list, the first,
    // blank entry is shown; the record itself keeps its value until the user picks something.
    lcbxPruefOrdnung->setCurrentIndex(std::max(0, lcbxPruefOrdnung->findData(aktuell)));
    return true;
}

// The table belongs to the shared REST data module. Leaving the filter on would hide rows from
// other users of the table, so it goes as soon as the list closes.
void TFrm_KlassenBearbeiten::lcbxPruefOrdnungCloseUp()
{
    if (db::MemTable *po = rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr)
        po->setFiltered(false);
}

// Works like lcbxPruefOrdnungDropDown, but on the catalogue object of the Fachklassen. A class
// without a Schulgliederung is no obstacle here: the list is then offered unfiltered.
bool TFrm_KlassenBearbeiten::lcbxFachklasseDropDown()
{
    TBasisObjekt *fk = KatalogObjekt(QStringLiteral("FachklasseObjekt"));
    db::Query *q = fk ? fk->Datenquelle() : nullptr;
    if (!q || !q->isActive())
        return false;
    const QString sgl = wert("ASDSchulformNr").toString();
    if (!sgl.isEmpty() && q->setFilter(QStringLiteral("BKIndexTyp=") + db::FilterExpression::quote(sgl)))
        q->setFiltered(true);
    const QString aktuell = wert("Fachklasse_ID").toString();
    // The longer FKS_SGL_Bezeichnung is shown if the query has that field, else Bezeichnung. The
    // stored key is the ID in both cases.
    klFuellen(
        lcbxFachklasse,
        klWerte(q, "ID",
                q->findField(QStringLiteral("FKS_SGL_Bezeichnung")) ? "FKS_SGL_Bezeichnung" : "Bezeichnung"));
    lcbxFachklasse->setCurrentIndex(std::max(0, lcbxFachklasse->findData(aktuell)));
    return true;
}

// Takes the filter off the catalogue's own query again, which others read through the same object.
void TFrm_KlassenBearbeiten::lcbxFachklasseCloseUp()
{
    TBasisObjekt *fk = KatalogObjekt(QStringLiteral("FachklasseObjekt"));
    if (db::Query *q = fk ? fk->Datenquelle() : nullptr)
        q->setFiltered(false);
}

// True means that the text may be stored: it is empty or matches an entry, where upper and lower
// case make no difference. Otherwise the user gets a message and the caller must not write.
bool TFrm_KlassenBearbeiten::lcbxFKlasseNotInList(const QString &text)
{
    if (text.isEmpty() || lcbxFKlasse->findText(text, Qt::MatchFixedString) >= 0)
        return true;
    util::MessageDialog(QStringLiteral("Falscher Eintrag"), util::mtError, util::mbOK);
    // What was typed stays for the user to correct.
    lcbxFKlasse->setEditText(text);
    return false;
}

// Brings the Schulgliederung of the chosen grade level into the class. With the blank entry, or a
// grade that is not found, the Schulgliederung stays as it was.
void TFrm_KlassenBearbeiten::lcbxASDJahrgangKeyValueChanged()
{
    const QVariant id = lcbxASDJahrgang->currentData();
    if (!m_jahrgaenge || id.toString().isEmpty() || !m_jahrgaenge->locate(QStringLiteral("ID"), id))
        return;
    setzen("ASDSchulformNr", m_jahrgaenge->fieldByName(QStringLiteral("SGL"))->value());
    m_binder->anzeigen();
}

void TFrm_KlassenBearbeiten::lucbxSJAKeyValueChanged()
{
    TSchulKlasse *k = klassen();
    if (!k || !k->ZustandPruefen())
        return;
    // aktuellerAbschnitt() reads the box, which already holds the new term. Without the hook only
    // visible classes are listed.
    k->Filtern(aktuellerAbschnitt(), 0, NurSichtbareEintraege ? NurSichtbareEintraege() : true);
}

// Writes both parts together whichever box was changed, since they share one field: "03" and "B"
// are stored as "03B".
void TFrm_KlassenBearbeiten::cbxGS_JahrgCloseUp()
{
    setzen("ASDKlasse", GSKlasseZusammensetzen(cbxGS_Jahrg->currentText(), cbxGS_Parall->currentText()));
}

void TFrm_KlassenBearbeiten::cbxGS_ParallCloseUp()
{
    cbxGS_JahrgCloseUp();
}

// Decides whether an action on the teachers may run. A class still being entered or edited is
// posted first, because teacher rows refer to it by its ID; if that fails, the error is shown and
// the teachers stay untouched. With nothing pending, the read-only state decides.
bool TFrm_KlassenBearbeiten::navLehrerBeforeAction()
{
    db::Query *q = daten();
    if (!q || (q->state() != db::DatasetState::Edit && q->state() != db::DatasetState::Insert))
        return !NurLesen();
    if (!q->post()) {
        Fehler(q->lastError());
        return false;
    }
    return true;
}

// The base class may refuse the action, and then the focus stays where it is. For a new class the
// cursor goes to the name, from which edKurzformExit derives the statistics name.
bool TFrm_KlassenBearbeiten::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    if (!TStammdatenEditor::NavigatorBeforeAction(aktion))
        return false;
    if (aktion == TEditorNavAktion::Einfuegen)
        edKurzform->setFocus();
    return true;
}

// Copies chosen values of the class to its students. The checks come before the dialog, and the
// user picks the values and confirms the overwriting before anything is changed. False covers
// refusal, cancelling and failure alike; just the last shows the transfer's error.
bool TFrm_KlassenBearbeiten::DatenAufSchuelerUebetragen()
{
    TSchulKlasse *k = klassen();
    db::Query *q = daten();
    if (!k || !q || !q->isActive() || q->isEmpty())
        return false;
    if (!MasterdataDarf(12)) {
        util::MessageDialog(QStringLiteral("Sie haben keine Berechtigung für diese Funktion."), util::mtError,
                            util::mbOK);
        return false;
    }
    // The transfer is given the connection and the ID of the class, not the contents of the
    // fields, so open changes have to be settled before it.
    if (!k->ZustandPruefen())
        return false;
    TFrm_KlassenDatenAuswahl dlg(this);
    dlg.setWindowTitle(
        QStringLiteral("Angaben von Klassen \"%1\" auf Schüler übertragen").arg(wert("Klasse").toString()));
    // Which values are offered and ticked depends on the school form and on whether the Klassenart
    // is in use there.
    for (const TKlassenDatenAngebot &a : KlassenDatenAngebote(klSchulform(), m_layout.klassenart))
        dlg.AddOption(a.caption, a.nummer, a.vorbelegt);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    if (util::MessageDialog(QStringLiteral("Vorhandene Angaben werden überschrieben...Fortfahren?"),
                            util::mtConfirmation, util::mbYes | util::mbNo) != util::mrYes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TKlassenDatenUebertragung u(*q->connection());
    // The list is copied once into a variable so that both iterators for the set come from the
    // same container.
    const QList<int> gewaehlt = dlg.SelectedOptions;
    const bool ok = u.Uebertragen(wert("ID").toLongLong(), QSet<int>(gewaehlt.begin(), gewaehlt.end()));
    // Stands before the result is looked at, so the wait cursor is gone on success and on failure,
    // and before an error message appears.
    QApplication::restoreOverrideCursor();
    if (!ok)
        Fehler(u.Fehler());
    else if (u.Geaendert() > 0 && MasterdataHooks().schuelerListeNeuLesen)
        MasterdataHooks().schuelerListeNeuLesen(); // the list and card show the sections' new values
    return ok;
}

// Saves what is pending before the dialog may close. The class goes first because the teacher rows
// depend on it; the first failure is shown and stops the closing with the entries still in place.
bool TFrm_KlassenBearbeiten::FormCloseQuery()
{
    db::Query *q = daten();
    if (q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert) && !q->post()) {
        Fehler(q->lastError());
        return false;
    }
    if (m_lehrer && m_lehrer->isActive() &&
        (m_lehrer->state() == db::DatasetState::Edit || m_lehrer->state() == db::DatasetState::Insert) &&
        !m_lehrer->post()) {
        Fehler(m_lehrer->lastError());
        return false;
    }
    return true;
}

// Hands the class object back in the state the rest of the program expects. Redraws are switched
// off first, as the steps below refilter the query. The list object is released last, because
// klassen() and daten() give nullptr after that.
void TFrm_KlassenBearbeiten::FormClose()
{
    m_anzeigen = false;
    lcbxFachklasseCloseUp();
    lcbxPruefOrdnungCloseUp();
    TStammdatenEditor::FormClose();
    if (TSchulKlasse *k = klassen()) {
        // Cleared only if it still points to this grid; another grid set in the meantime is left
        // in place.
        if (k->MainGrID == grdList)
            k->MainGrID = nullptr;
        k->KlassenleitungenErmitteln();
        // Undoes the term and visibility chosen in this dialog: the object shows the visible
        // classes of the school's current term again.
        k->Filtern(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, 0, true);
        // the lookups, the main window's class lists and the student list name a renamed or new
        // class, as after every catalogue editor
        k->OnAfterEdit();
    }
    m_quelle->setDataset(nullptr);
    grdList->setDataset(nullptr);
    grdLehrer->setDataset(nullptr);
    setListe(nullptr);
}

// True means that the action belongs to this form, not that it succeeded: a cancelled or refused
// transfer also counts as handled. Other names go to the base class.
bool TFrm_KlassenBearbeiten::AktionAusfuehren(const QString &aktion)
{
    if (aktion == QLatin1String("Act_KatalogExt_KlassendatenAufSchuelerUebertragen")) {
        DatenAufSchuelerUebetragen();
        return true;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}

void TFrm_KlassenBearbeiten::NurSichtbarSetzen(bool nurSichtbare)
{
    TSchulKlasse *k = klassen();
    if (!k)
        return;
    // A closed query is read before it is filtered. The chosen term stays in force, so switching
    // the visibility does not jump back to the current term.
    if (db::Query *q = daten(); q && !q->isActive())
        k->Lese_Alle_Daten();
    k->Filtern(aktuellerAbschnitt(), 0, nurSichtbare);
}
