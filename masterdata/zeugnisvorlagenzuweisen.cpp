/*
 * Edits the rows of ZuordnungReportvorlagen: a read-only grid picks the row, and the panel beside
 * it changes the fields. Most fields are bound to their column by the binder. The qualification
 * and vocational-class lists are not: they are filled when opened, from shared tables that stay
 * filtered until the list closes, and a choice goes through setzen() into the record. FormCreate()
 * builds the widgets, FormShow() loads lists and data, FormCloseQuery() posts a pending edit, and
 * FormClose() lifts the filters and closes the query. The free functions above the class hold the
 * rules and need no window.
 */
#include "masterdata/zeugnisvorlagenzuweisen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/fileutils.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/klassenbearbeiten.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "masterdata/masterdatahooks.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

// Without a school object the answer is sfG, which is not vocational, so the window opens with the
// vocational panel hidden.
TSchulForm zvSchulform()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
}

// The result starts with an empty pair, so each list made from it offers a blank choice. A null or
// closed dataset, or a column name it does not know, leaves just that pair. Rows are read by
// index, with no first() or next() on the dataset.
TFeldBinder::Werte zvWerte(db::Dataset *d, const char *schluessel, const char *anzeige)
{
    TFeldBinder::Werte w{{QString(), QString()}};
    if (!d || !d->isActive())
        return w;
    const int k = d->fieldIndex(QLatin1String(schluessel));
    const int a = d->fieldIndex(QLatin1String(anzeige));
    for (int r = 0; k >= 0 && a >= 0 && r < d->recordCount(); ++r)
        w.append({d->rowValue(r, k).toString(), d->rowValue(r, a).toString()});
    return w;
}

// Refills the list with its signals blocked and then selects the stored key. Example: werte holds
// only the blank pair and aktuell is "12"; findData gives -1, "12" is added as the second entry,
// and i becomes 2 - 1 = 1.
void zvFuellen(QComboBox *c, const TFeldBinder::Werte &werte, const QString &aktuell)
{
    const QSignalBlocker sperre(c);
    c->clear();
    for (const auto &[k, t] : werte)
        c->addItem(t, k);
    int i = c->findData(aktuell);
    // A stored value outside the list is shown as it stands.
    if (i < 0 && !aktuell.isEmpty()) {
        c->addItem(aktuell, aktuell);
        i = c->count() - 1;
    }
    // An empty stored value that is not found falls to entry 0, which is the blank one in the
    // lists passed here.
    c->setCurrentIndex(std::max(0, i));
}

} // namespace

// ---------------------------------------------------------------- rules

QList<QPair<QString, QString>> ZeugnisartenFuerSchulform(TSchulForm sf)
{
    // sfBK and sfSB count as vocational, the same test as in FormShow(). They get JAE and JANE and
    // lose ÜZ, which makes 3 + 2 + 6 = 11 kinds; the other forms get 3 + 6 + 1 = 10.
    const bool bk = sf == sfBK || sf == sfSB;
    QStringList codes{QStringLiteral("HJ"), QStringLiteral("JV"), QStringLiteral("JNV")};
    if (bk)
        codes << QStringLiteral("JAE") << QStringLiteral("JANE");
    codes << QStringLiteral("JFW") << QStringLiteral("JÜ") << QStringLiteral("JNP") << QStringLiteral("AZO")
          << QStringLiteral("AZV") << QStringLiteral("AB");
    if (!bk)
        codes << QStringLiteral("ÜZ");
    QList<QPair<QString, QString>> l;
    // Both values go into one arg() call, so a percent sign inside the name is not taken for a
    // placeholder.
    for (const QString &c : std::as_const(codes))
        l.append({c, QStringLiteral("%1 (%2)").arg(ZeugnisartBezeichnung(c), c)});
    return l;
}

// -1 is a code of its own that can be stored, not the same as an unset column. FormCreate() turns
// the numbers into strings, as the binder's lists have string keys.
QList<QPair<int, QString>> ZeugnisAbschlussArten()
{
    return {{0, QStringLiteral("Jahrgang ohne Abschluss")},
            {1, QStringLiteral("mit Abschluss")},
            {2, QStringLiteral("ohne Abschluss")},
            {3, QStringLiteral("ohne Abschluss mit Nachpr.")},
            {-1, QStringLiteral("<leer>")}};
}

// Joins the conditions with AND. Example: 'A', grade level "10", sgl "X", bk true and no
// regulation ask for OP_Art A, OP_Bildungsgang A, OP_Jahrgaenge like %-10-% and OP_BKAnl_Typ like
// %-X-%. The hyphens make a value match as a whole item: "9" is found in "-9-10-" but not in
// "-19-".
QString ZeugnisAbschlussFilter(QChar bildungsgang, const QString &asdJahrgang, const QString &sgl, bool bk,
                               const QString &poKrz)
{
    using db::FilterExpression;
    // A grade level of blanks only counts as none. For 'A' the kind, the course and the regulation
    // still filter then; only the grade-level and branch conditions drop out.
    const bool mitJahrgang = !asdJahrgang.trimmed().isEmpty();
    // The vocational list without a grade level opens unfiltered.
    if (bildungsgang == QLatin1Char('B') && !mitJahrgang)
        return {};
    // Each piece gets its values before it is appended, so the percent signs of the LIKE patterns
    // never pass through a later arg().
    QString f = QStringLiteral("OP_Art=%1 AND OP_Bildungsgang=%2")
                    .arg(FilterExpression::quote(QStringLiteral("A")),
                         FilterExpression::quote(QString(bildungsgang)));
    const QString po = poKrz.trimmed().isEmpty()
                           ? QString()
                           : QStringLiteral(" AND OP_POKrz=%1").arg(FilterExpression::quote(poKrz.trimmed()));
    if (mitJahrgang)
        f += QStringLiteral(" AND OP_Jahrgaenge LIKE %1")
                 .arg(FilterExpression::quote(QStringLiteral("%-") + asdJahrgang.trimmed() +
                                              QStringLiteral("-%")));
    const QString branche =
        bk && mitJahrgang
            ? QStringLiteral(" AND OP_BKAnl_Typ LIKE %1")
                  .arg(FilterExpression::quote(QStringLiteral("%-") + sgl.trimmed() + QStringLiteral("-%")))
            : QString();
    // "Abschluss": branch, then regulation; the vocational one the other way round.
    return bildungsgang == QLatin1Char('B') ? f + po + branche : f + branche + po;
}

// "C:/Reports/a.rtm" becomes "C:\Reports\a.rtm"; backslashes already there stay, so a second call
// changes nothing.
QString ReportvorlageSpeicherform(const QString &pfad)
{
    QString s = pfad;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s;
}

// ---------------------------------------------------------------- form

TFrm_ZeugnisvorlagenZuweisen::TFrm_ZeugnisvorlagenZuweisen(db::Query *zrv, QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen"), parent), m_zrv(zrv)
{
    // m_zrv points either to the caller's query or to m_eigene, and the rest of the class does not
    // tell them apart. Only m_eigene is owned and deleted here. It is prepared now but opened in
    // FormShow().
    if (!m_zrv) {
        m_eigene =
            std::make_unique<db::Query>(TransactionHandler ? TransactionHandler->Connection() : nullptr);
        m_eigene->setSql(QStringLiteral("select * from ZuordnungReportvorlagen order by Beschreibung"));
        m_zrv = m_eigene.get();
    }
    FormCreate();
}

TFrm_ZeugnisvorlagenZuweisen::~TFrm_ZeugnisvorlagenZuweisen()
{
    // The caller's query can outlive the form. Detaching ends the notifications to onDataChange,
    // whose lambda works on this form's widgets, even when FormClose() has not run.
    m_quelle->setDataset(nullptr);
}

// Builds the widgets before there is data. Lists that depend on the school or the database stay
// empty until FormShow(). Controls made by m_binder are tied to a column; those made with new need
// their own code to show and store a value.
void TFrm_ZeugnisvorlagenZuweisen::FormCreate()
{
    setWindowTitle(QStringLiteral("Zeugnisvorlagen zuweisen"));
    m_quelle = std::make_unique<db::DataSource>();
    m_binder = new TFeldBinder(m_quelle.get(), this);
    auto *lay = new QHBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *teiler = new QSplitter(Qt::Horizontal, layMain);
    lay->addWidget(teiler);
    grdList = new DataGrid(teiler);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setRecordCountVisible(true);
    setHauptGrid(grdList);

    pnlDetails = new QWidget(teiler);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *form = new QFormLayout(pnlDetails);
    edBeschreibung = m_binder->text(QStringLiteral("Beschreibung"), pnlDetails);
    form->addRow(QStringLiteral("Beschreibung:"), edBeschreibung);
    edGruppe = m_binder->text(QStringLiteral("Gruppe"), pnlDetails);
    form->addRow(QStringLiteral("Gruppe:"), edGruppe);
    lcbxJahrgang = m_binder->auswahl(QStringLiteral("Jahrgang_ID"), {}, pnlDetails);
    lcbxJahrgang->setObjectName(QStringLiteral("lcbxJahrgang"));
    form->addRow(QStringLiteral("Jahrgang:"), lcbxJahrgang);
    TFeldBinder::Werte arten;
    for (const auto &[k, t] : ZeugnisAbschlussArten())
        arten.append({QString::number(k), t});
    cbxAbschlussart = m_binder->auswahl(QStringLiteral("AbschlussArt"), arten, pnlDetails);
    cbxAbschlussart->setObjectName(QStringLiteral("cbxAbschlussart"));
    form->addRow(QStringLiteral("Abschlussart:"), cbxAbschlussart);
    cbxZeugnisart = m_binder->auswahl(QStringLiteral("Zeugnisart"), {}, pnlDetails);
    cbxZeugnisart->setObjectName(QStringLiteral("cbxZeugnisart"));
    form->addRow(QStringLiteral("Zeugnisart:"), cbxZeugnisart);
    // Bound to no column: the chosen regulation only narrows the two qualification lists, through
    // optionenFiltern(), and is not saved with the row.
    lcbxPOFilter = new QComboBox(pnlDetails);
    lcbxPOFilter->setObjectName(QStringLiteral("lcbxPOFilter"));
    form->addRow(QStringLiteral("Filter auf Prüfungsordnung:"), lcbxPOFilter);
    lcbxAbschluss = new TKlassenAuswahl(pnlDetails);
    lcbxAbschluss->setObjectName(QStringLiteral("lcbxAbschluss"));
    lblAbschluss = new QLabel(QStringLiteral("Abschluss:"), pnlDetails);
    form->addRow(lblAbschluss, lcbxAbschluss);
    // The two vocational fields share one container, so FormShow() can hide or show them together.
    pnlBK = new QWidget(pnlDetails);
    pnlBK->setObjectName(QStringLiteral("pnlBK"));
    auto *bk = new QFormLayout(pnlBK);
    bk->setContentsMargins(0, 0, 0, 0);
    lcbxAbschlussBB = new TKlassenAuswahl(pnlBK);
    lcbxAbschlussBB->setObjectName(QStringLiteral("lcbxAbschlussBB"));
    bk->addRow(QStringLiteral("berufsbezogener Abschluss:"), lcbxAbschlussBB);
    lcbxFachklasse = new TKlassenAuswahl(pnlBK);
    lcbxFachklasse->setObjectName(QStringLiteral("lcbxFachklasse"));
    bk->addRow(QStringLiteral("Fachklasse:"), lcbxFachklasse);
    form->addRow(pnlBK);
    auto *datei = new QWidget(pnlDetails);
    auto *dateiLay = new QHBoxLayout(datei);
    dateiLay->setContentsMargins(0, 0, 0, 0);
    edReportvorlage = m_binder->text(QStringLiteral("ReportVorlage"), datei);
    dlgSelFileButton = new QPushButton(QStringLiteral("…"), datei);
    dlgSelFileButton->setObjectName(QStringLiteral("dlgSelFileButton"));
    dlgSelFileButton->setFixedWidth(30);
    dateiLay->addWidget(edReportvorlage, 1);
    dateiLay->addWidget(dlgSelFileButton);
    form->addRow(QStringLiteral("Zeugnisvorlage:"), datei);
    // Starts at 380 to 620; when the window grows, the panel takes two parts of the added width
    // and the grid one.
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 2);
    teiler->setSizes({380, 620});

    // Opening and closing work as a pair: the first filters a shared table and fills the list, the
    // second lifts the filter again.
    lcbxAbschluss->VorOeffnen = [this] { return lcbxAbschlussDropDown(); };
    lcbxAbschluss->NachSchliessen = [this] { lcbxAbschlussCloseUp(); };
    // Qt emits activated only for a choice by the user, so refilling or selecting in code does not
    // write to the record. The stored value is the entry's key, not its text.
    connect(lcbxAbschluss, &QComboBox::activated, this,
            [this](int i) { setzen("Abschluss", lcbxAbschluss->itemData(i)); });
    lcbxAbschlussBB->VorOeffnen = [this] { return lcbxAbschlussBBDropDown(); };
    lcbxAbschlussBB->NachSchliessen = [this] { lcbxAbschlussBBCloseUp(); };
    connect(lcbxAbschlussBB, &QComboBox::activated, this,
            [this](int i) { setzen("AbschlussBB", lcbxAbschlussBB->itemData(i)); });
    lcbxFachklasse->VorOeffnen = [this] { return lcbxFachklasseDropDown(); };
    lcbxFachklasse->NachSchliessen = [this] { lcbxFachklasseCloseUp(); };
    connect(lcbxFachklasse, &QComboBox::activated, this,
            [this](int i) { setzen("Fachklasse_ID", lcbxFachklasse->itemData(i)); });
    connect(dlgSelFileButton, &QPushButton::clicked, this, [this] { dlgSelFileButtonDown(); });
    // Only a change that names no field refreshes the whole panel. A change to a single field is
    // passed over, so the lists are not reset while the user is editing.
    m_quelle->onDataChange = [this](db::DataSource &, db::Field *f) {
        if (!f)
            anzeigen();
    };
}

db::Dataset *TFrm_ZeugnisvorlagenZuweisen::NavigatorQuelle() const
{
    return m_zrv;
}

bool TFrm_ZeugnisvorlagenZuweisen::schreibbar() const
{
    // No table object here: right 62 decides, as for the navigator's buttons.
    return MasterdataDarf(62);
}

bool TFrm_ZeugnisvorlagenZuweisen::NavigatorBeforeAction(TEditorNavAktion aktion)
{
    // Without the right, cancelling is the one action let through, so a pending edit can still be
    // dropped.
    return schreibbar() || aktion == TEditorNavAktion::Abbrechen;
}

// The lists are filled before m_quelle gets its dataset, so the stored keys find their entries
// when the first row is shown. m_bk is set first because the filters of the qualification lists
// depend on it.
void TFrm_ZeugnisvorlagenZuweisen::FormShow()
{
    m_bk = zvSchulform() == sfBK || zvSchulform() == sfSB;
    pnlBK->setVisible(m_bk);
    lblAbschluss->setText(m_bk ? QStringLiteral("allgemeindbildender Abschluss:")
                               : QStringLiteral("Abschluss:"));
    TFeldBinder::Werte arten;
    for (const auto &[k, t] : ZeugnisartenFuerSchulform(zvSchulform()))
        arten.append({k, t});
    {
        // The blank entry comes first, for rows without a certificate kind. Signals are blocked so
        // that the refill does not look like a choice.
        const QSignalBlocker sperre(cbxZeugnisart);
        cbxZeugnisart->clear();
        cbxZeugnisart->addItem(QString(), QString());
        for (const auto &[k, t] : std::as_const(arten))
            cbxZeugnisart->addItem(t, k);
    }
    // Runs on the connection of the assignments and stays open after the list is filled, because
    // jahrgangDaten() looks up the chosen grade level in it.
    m_jahrgaenge = std::make_unique<db::Query>(m_zrv->connection());
    m_jahrgaenge->setSql(
        QStringLiteral("select ID, InternKrz, SGL, ASDJahrgang from EigeneSchule_Jahrgaenge order by "
                       "Sortierung, InternKrz"));
    TFeldBinder::Werte jg{{QString(), QString()}};
    if (m_jahrgaenge->open())
        for (int r = 0; r < m_jahrgaenge->recordCount(); ++r) {
            // The column numbers follow the select list: 0 ID, 1 InternKrz, 2 SGL. "09" with SGL
            // "X" is shown as "09 (X)", and without SGL as "09".
            const QString sgl = m_jahrgaenge->rowValue(r, 2).toString();
            jg.append({m_jahrgaenge->rowValue(r, 0).toString(),
                       sgl.isEmpty()
                           ? m_jahrgaenge->rowValue(r, 1).toString()
                           : QStringLiteral("%1 (%2)").arg(m_jahrgaenge->rowValue(r, 1).toString(), sgl)});
        }
    zvFuellen(lcbxJahrgang, jg, QString());
    zvFuellen(lcbxPOFilter,
              zvWerte(rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr, "PO_Krz", "PO_Name"),
              QString());
    // A query that is already open is used as it is. When opening fails, the message appears and
    // the window still comes up; the methods that read the row check isActive() for this.
    if (!m_zrv->isActive() && !m_zrv->open())
        Fehler(m_zrv->lastError());
    grdList->setDataset(m_zrv);
    // Hides the columns except Beschreibung and Gruppe, comparing the names without regard to
    // case.
    const auto spalten = [this] {
        for (int c = 0; c < m_zrv->fieldCount(); ++c) {
            const QString n = m_zrv->field(c)->fieldName();
            grdList->setColumnHidden(c, n.compare(QLatin1String("Beschreibung"), Qt::CaseInsensitive) != 0 &&
                                            n.compare(QLatin1String("Gruppe"), Qt::CaseInsensitive) != 0);
        }
    };
    spalten();
    // Hidden flags go by column position, and a reset can bring other columns, so they are worked
    // out anew after each one.
    connect(grdList->model(), &QAbstractItemModel::modelReset, this, spalten);
    m_quelle->setDataset(m_zrv);
    m_binder->setReadOnly(!schreibbar());
    // The three lists and the file button were not made by the binder, so its read-only switch
    // does not reach them. lcbxPOFilter stays usable because it writes nothing.
    for (QWidget *w : {static_cast<QWidget *>(lcbxAbschluss), static_cast<QWidget *>(lcbxAbschlussBB),
                       static_cast<QWidget *>(lcbxFachklasse), static_cast<QWidget *>(dlgSelFileButton),
                       static_cast<QWidget *>(cbxZeugnisart)})
        w->setEnabled(schreibbar());
    TStammdatenEditor::FormShow();
    m_zrv->first();
    // Shows the row directly, so the display does not depend on first() reporting a change.
    anzeigen();
}

// Besides the bound fields, the three unbound lists are cut down to a blank entry and the stored
// key. Until a list is opened it therefore shows the key itself, for example "12" for
// Fachklasse_ID; opening it loads the names.
void TFrm_ZeugnisvorlagenZuweisen::anzeigen()
{
    m_binder->anzeigen();
    const auto feld = [this](const char *n) {
        db::Field *f = m_zrv->isActive() ? m_zrv->findField(QLatin1String(n)) : nullptr;
        return f ? f->asString() : QString();
    };
    zvFuellen(lcbxAbschluss, {{QString(), QString()}}, feld("Abschluss"));
    zvFuellen(lcbxAbschlussBB, {{QString(), QString()}}, feld("AbschlussBB"));
    zvFuellen(lcbxFachklasse, {{QString(), QString()}}, feld("Fachklasse_ID"));
}

// Puts a value into the current row without posting it; that is left to the navigator or
// FormCloseQuery(). False means nothing was set: no right, no row, an unknown field, or a refused
// edit.
bool TFrm_ZeugnisvorlagenZuweisen::setzen(const char *feld, const QVariant &wert)
{
    if (!schreibbar() || !m_zrv->isActive() || m_zrv->isEmpty())
        return false;
    db::Field *f = m_zrv->findField(QLatin1String(feld));
    if (!f)
        return false;
    // Only a row in Browse has to be switched to edit. A new row in Insert takes the value as it
    // is.
    if (m_zrv->state() == db::DatasetState::Browse && !m_zrv->edit())
        return false;
    // The blank entry is stored as NULL, not as an empty string.
    f->setValue(wert.toString().isEmpty() ? QVariant() : wert);
    return true;
}

// Both results stay empty when the row has no grade level or it is not found; the filters read
// that as no restriction by grade. locate() moves the current record of m_jahrgaenge, and the two
// fields are then read from there.
void TFrm_ZeugnisvorlagenZuweisen::jahrgangDaten(QString &asd, QString &sgl) const
{
    asd.clear();
    sgl.clear();
    db::Field *jg = m_zrv->isActive() ? m_zrv->findField(QStringLiteral("Jahrgang_ID")) : nullptr;
    if (!jg || jg->isNull() || !m_jahrgaenge || !m_jahrgaenge->locate(QStringLiteral("ID"), jg->value()))
        return;
    asd = m_jahrgaenge->fieldByName(QStringLiteral("ASDJahrgang"))->asString();
    sgl = m_jahrgaenge->fieldByName(QStringLiteral("SGL"))->asString();
}

// Filters the options table that both qualification lists share, so the filter must be lifted
// before anything else reads the table in full. False means the table is missing or closed, and
// then no filter was touched.
bool TFrm_ZeugnisvorlagenZuweisen::optionenFiltern(QChar bildungsgang)
{
    db::MemTable *op = rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr;
    if (!op || !op->isActive())
        return false;
    QString asd, sgl;
    jahrgangDaten(asd, sgl);
    const QString filter =
        ZeugnisAbschlussFilter(bildungsgang, asd, sgl, m_bk, lcbxPOFilter->currentData().toString());
    // A filter the table cannot apply is dropped.
    if (filter.isEmpty() || !op->setFilter(filter))
        op->setFiltered(false);
    else
        op->setFiltered(true);
    return true;
}

bool TFrm_ZeugnisvorlagenZuweisen::cbxAbschlussartDropDown()
{
    return schreibbar();
}

// The filter has to be set before the rows are read. Success of optionenFiltern() also proves that
// DM_REST exists, so it is used without a further test. A stored qualification that the filter
// leaves out is still added by zvFuellen() and stays selected.
bool TFrm_ZeugnisvorlagenZuweisen::lcbxAbschlussDropDown()
{
    if (!optionenFiltern(QLatin1Char('A')))
        return false;
    zvFuellen(lcbxAbschluss, zvWerte(rest::DM_REST->mtblPruefOrd_Optionen, "OP_Krz", "OP_Name"),
              m_zrv->fieldByName(QStringLiteral("Abschluss"))->asString());
    return true;
}

// Can be called with no filter set and without DM_REST, which FormClose() relies on.
void TFrm_ZeugnisvorlagenZuweisen::lcbxAbschlussCloseUp()
{
    if (db::MemTable *op = rest::DM_REST ? rest::DM_REST->mtblPruefOrd_Optionen : nullptr)
        op->setFiltered(false);
}

// Same course as for "Abschluss", with 'B' and the column AbschlussBB. Without a grade level the
// whole options table is offered.
bool TFrm_ZeugnisvorlagenZuweisen::lcbxAbschlussBBDropDown()
{
    if (!optionenFiltern(QLatin1Char('B')))
        return false;
    zvFuellen(lcbxAbschlussBB, zvWerte(rest::DM_REST->mtblPruefOrd_Optionen, "OP_Krz", "OP_Name"),
              m_zrv->fieldByName(QStringLiteral("AbschlussBB"))->asString());
    return true;
}

void TFrm_ZeugnisvorlagenZuweisen::lcbxAbschlussBBCloseUp()
{
    // Decided: lifted here too, not only after "Abschluss".
    lcbxAbschlussCloseUp();
}

// Reads the query of the shared catalogue object. With a grade level chosen, only the classes
// whose BkIndexTyp equals its SGL are listed; without one no filter is set here. The text comes
// from FKS_AP if the query has that column, otherwise from Bezeichnung.
bool TFrm_ZeugnisvorlagenZuweisen::lcbxFachklasseDropDown()
{
    TBasisObjekt *fk = KatalogObjekt(QStringLiteral("FachklasseObjekt"));
    db::Query *q = fk ? fk->Datenquelle() : nullptr;
    if (!q || !q->isActive())
        return false;
    QString asd, sgl;
    jahrgangDaten(asd, sgl);
    if (!asd.isEmpty() && q->setFilter(QStringLiteral("BkIndexTyp=") + db::FilterExpression::quote(sgl)))
        q->setFiltered(true);
    zvFuellen(lcbxFachklasse,
              zvWerte(q, "ID", q->findField(QStringLiteral("FKS_AP")) ? "FKS_AP" : "Bezeichnung"),
              m_zrv->fieldByName(QStringLiteral("Fachklasse_ID"))->asString());
    return true;
}

// The query belongs to the catalogue object, not to this form, so the filter must not stay on
// after the list closes.
void TFrm_ZeugnisvorlagenZuweisen::lcbxFachklasseCloseUp()
{
    TBasisObjekt *fk = KatalogObjekt(QStringLiteral("FachklasseObjekt"));
    if (db::Query *q = fk ? fk->Datenquelle() : nullptr)
        q->setFiltered(false);
}

bool TFrm_ZeugnisvorlagenZuweisen::dlgSelFileButtonDown()
{
    if (!schreibbar())
        return false;
    // ReportOrdner goes before the folder from the settings; with neither, the dialog gets an
    // empty start folder.
    QString ordner = ReportOrdner;
    if (ordner.isEmpty() && TessilSettings)
        ordner = TessilSettings->ReportDir();
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("Zeugnisvorlage wählen"), NormalizePath(ordner),
                            QStringLiteral("Report-Vorlagen (*.rtm)"));
    if (datei.isEmpty())
        return false;
    if (!setzen("ReportVorlage", ReportvorlageSpeicherform(datei)))
        return false;
    // The refresh in onDataChange skips changes to a single field, so the new path is brought into
    // the edit field here.
    m_binder->anzeigen();
    return true;
}

// Closing saves a pending edit or new row without asking. With the query closed or the row
// unchanged there is nothing to post, and the form may close.
bool TFrm_ZeugnisvorlagenZuweisen::FormCloseQuery()
{
    if (!m_zrv->isActive() ||
        (m_zrv->state() != db::DatasetState::Edit && m_zrv->state() != db::DatasetState::Insert))
        return true;
    if (m_zrv->post())
        return true;
    // The change is not thrown away: the message, and the form stays open with the row in edit.
    Fehler(QStringLiteral("Die Zuordnung konnte nicht gespeichert werden:\n%1").arg(m_zrv->lastError()));
    return false;
}

void TFrm_ZeugnisvorlagenZuweisen::FormClose()
{
    // Lifts the filters once more in case the window closes while a list is open; the shared
    // tables would otherwise stay filtered for their other users.
    lcbxAbschlussCloseUp();
    lcbxFachklasseCloseUp();
    TStammdatenEditor::FormClose();
    // Source and grid are detached before the query closes, so neither reacts to the closing. A
    // query handed in by the caller is closed as well, and the next FormShow() opens it again.
    m_quelle->setDataset(nullptr);
    grdList->setDataset(nullptr);
    m_zrv->close();
}
