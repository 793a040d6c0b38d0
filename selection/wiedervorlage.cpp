/*
 * Loads follow-up entries from the server into an in-memory table, tidies up old ones, and shows
 * the rest in an editable dialog grid. TWiedervorlageListe does the work on the table and the
 * server, and TFrm_Wiedervorlage copies the table's visible rows into the grid and finds an entry
 * again by the id kept in the first column. Oeffnen must run after construction: it loads, tidies
 * up, sets the filter and then draws. Cell edits are posted through the table, while completing
 * and deleting go to the server and are followed by a reload and a redraw.
 */
#include "selection/wiedervorlage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"
#include "core/util/germanformat.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"
#include "ui/xls4viewer.h"

namespace {

// The values are grid column numbers. Their order has to match the header captions and the field
// names set in the dialog constructor, and the grid is created with exactly these nine columns.
enum WvSpalte {
    wvSpArt,
    wvSpName,
    wvSpVon,
    wvSpAngelegt,
    wvSpWiedervorlage,
    wvSpBemerkung,
    wvSpErledigt,
    wvSpErledigtVon,
    wvSpNichtAuto
};

// A column the table lacks yields an invalid QVariant, which counts as null and converts to an
// empty string or 0, so callers need no check of their own.
QVariant wvWert(db::Dataset &t, int row, const char *feld)
{
    const int i = t.fieldIndex(QLatin1String(feld));
    return i < 0 ? QVariant() : t.rowValue(row, i);
}

// Null gives an empty cell text. 5 March 2024, 14:30 becomes "05.03.2024", or "05.03.2024 14:30"
// with mitZeit.
QString wvDatumText(const QVariant &v, bool mitZeit = false)
{
    if (v.isNull() || !v.isValid())
        return QString();
    const QDateTime dt = v.toDateTime();
    return dt.toString(mitZeit ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy"));
}

// The message list collects over several calls, so Erledigen and Loeschen clear it before they
// start; otherwise older messages would be joined in here.
QString wvMeldungen(rest::TTessilRESTHandler &s)
{
    return s.FFehlerMeldungen.join(QLatin1Char('\n'));
}

} // namespace

TWiedervorlageListe::TWiedervorlageListe(db::MemTable &tabelle, rest::TTessilRESTHandler &server)
    : m_tabelle(tabelle), m_server(server)
{
}

// Replaces the table's rows and returns the result of the server fetch. The table is emptied
// before the fetch, so a failed fetch does not leave the previous entries standing. With Namen
// set, person names are looked up in bulk; without it the table's own calculation fills them.
bool TWiedervorlageListe::Laden()
{
    if (!m_tabelle.isActive())
        m_tabelle.open();
    m_tabelle.emptyTable();
    if (!Namen) {
        const bool ok = m_server.BenutzerWiedervorlagedatenHolen(m_tabelle);
        // appended rows are shown until the filter runs again
        if (m_tabelle.isFiltered())
            m_tabelle.refilter();
        return ok;
    }
    // the table's own calculation reads one row per entry; here each person kind is read once
    const db::Dataset::Event berechnen = m_tabelle.onCalcFields;
    // Switched off while the rows arrive, so that the calculation does not run for each appended
    // row. The saved handler has to be put back before returning.
    m_tabelle.onCalcFields = nullptr;
    const bool ok = m_server.BenutzerWiedervorlagedatenHolen(m_tabelle);
    const int typ = m_tabelle.fieldIndex(QStringLiteral("typPerson"));
    const int person = m_tabelle.fieldIndex(QStringLiteral("idPerson"));
    // Groups person ids by typPerson. Entries without an idPerson are skipped, and if either
    // column is missing the loop does not run at all.
    QHash<int, QList<qint64>> ids;
    for (int r = 0; typ >= 0 && person >= 0 && r < m_tabelle.recordCount(); ++r) {
        const QVariant id = m_tabelle.rowValue(r, person);
        if (!id.isNull())
            ids[m_tabelle.rowValue(r, typ).toInt()].append(id.toLongLong());
    }
    QHash<int, QHash<qint64, QString>> namen;
    // The keys are the typPerson values. Each query returns the same five columns, padded with
    // NULL where there is no second person, so one loop can read the results of all three.
    const QHash<int, QString> abfragen{
        {1, QStringLiteral("SELECT ID, Nachname, Vorname, NULL, NULL FROM K_Lehrer WHERE ID IN (%1)")},
        {2, QStringLiteral("SELECT ID, Name, Vorname, NULL, NULL FROM Schueler WHERE ID IN (%1)")},
        {3,
         QStringLiteral("SELECT ID, Name1, Vorname1, Name2, Vorname2 FROM SchuelerErzAdr WHERE ID IN (%1)")}};
    for (auto it = abfragen.cbegin(); it != abfragen.cend(); ++it) {
        QList<qint64> liste = ids.value(it.key());
        // std::unique drops only neighbouring duplicates, hence the sort first: 7, 3, 7 becomes 3,
        // 7, 7 and then 3, 7.
        std::sort(liste.begin(), liste.end());
        liste.erase(std::unique(liste.begin(), liste.end()), liste.end());
        // bound in blocks, so that no statement gets too many markers
        for (qsizetype ab = 0; ab < liste.size(); ab += 500) {
            // 1200 ids give blocks of 500, 500 and 200, since mid stops at the end of the list.
            const QList<qint64> block = liste.mid(ab, 500);
            QVariantList werte;
            for (qint64 id : block)
                werte << id;
            // One marker per id: a block of three ids turns IN (%1) into IN (?,?,?), and werte
            // holds the values in the same order.
            QStringList marken(block.size(), QStringLiteral("?"));
            db::ResultSet rs;
            // A failed block is passed over. Its persons stay without a name, but the remaining
            // blocks and the return value are not affected.
            if (!Namen->select(it.value().arg(marken.join(QLatin1Char(','))), rs, werte))
                continue;
            for (const QVariantList &z : rs.rows) {
                QString n = z.value(1).toString() + QStringLiteral(", ") + z.value(2).toString();
                // Only the parents' query can carry a second person. "Muster", "Eva", "Muster",
                // "Jan" becomes "Muster, Eva und Muster, Jan"; with an empty Name2 the part from "
                // und " on is left out.
                if (it.key() == 3 && !z.value(3).toString().isEmpty())
                    n += QStringLiteral(" und ") + z.value(3).toString() + QStringLiteral(", ") +
                         z.value(4).toString();
                namen[it.key()].insert(z.value(0).toLongLong(), n);
            }
        }
    }
    // Stands in as the calculation for a single pass over the rows. The names are captured by
    // value, so the handler does not depend on the local hash.
    m_tabelle.onCalcFields = [namen](db::Dataset &t) {
        static const QStringList texte{QStringLiteral("Allgemein"), QStringLiteral("Lehrkraft"),
                                       QStringLiteral("Schüler/Schülerin"),
                                       QStringLiteral("Erziehungsberechtigte")};
        db::Field *typFeld = t.findField(QStringLiteral("typPerson"));
        db::Field *idFeld = t.findField(QStringLiteral("idPerson"));
        db::Field *name = t.findField(QStringLiteral("NameUndVorname"));
        db::Field *text = t.findField(QStringLiteral("typPersonText"));
        if (!typFeld || !name || !text)
            return;
        const int k = typFeld->asInteger();
        // k is the index into the four texts above, so any other kind must leave before texte.at.
        if (k < 0 || k > 3)
            return;
        text->setValue(texte.at(k));
        // Kind 0 needs no person. For the others a name is set only if the lookup found one;
        // otherwise just the kind text is filled in.
        if (k == 0)
            name->setValue(QStringLiteral("Allgemeiner Eintrag"));
        else if (idFeld && !idFeld->isNull() && namen.value(k).contains(idFeld->asLargeInt()))
            name->setValue(namen.value(k).value(idFeld->asLargeInt()));
    };
    // The calculation has to run while the bulk handler is in place. After that the table's own
    // handler returns, and it serves later recalculations.
    m_tabelle.recalculate();
    m_tabelle.onCalcFields = berechnen;
    // Comes last because the freshly appended rows have not yet been through the filter.
    if (m_tabelle.isFiltered())
        m_tabelle.refilter();
    return ok;
}

// Marks long overdue entries as done and deletes those that may go automatically. The result says
// whether the server was called, not whether the calls succeeded. Any call leads to a reload,
// otherwise the cursor just goes to the first row.
bool TWiedervorlageListe::Aufraeumen(const QDate &heute, int erledigtTage, int ueberfaelligTage)
{
    // Holds copies of the needed values, so the server calls further down do not depend on row
    // positions, which change when the filter is switched back on.
    struct Eintrag
    {
        qint64 id;
        QDateTime faellig;
        bool automatisch;
    };
    QList<Eintrag> eintraege;
    // the unfiltered rows: housekeeping covers every loaded entry
    const bool gefiltert = m_tabelle.isFiltered();
    m_tabelle.setFiltered(false);
    for (int r = 0; r < m_tabelle.recordCount(); ++r) {
        const QVariant f = wvWert(m_tabelle, r, "tsWiedervorlage");
        // Without a follow-up date there is nothing to count from, so such entries are neither
        // completed nor deleted.
        if (f.isNull())
            continue;
        eintraege.append({wvWert(m_tabelle, r, "id").toLongLong(), f.toDateTime(),
                          wvWert(m_tabelle, r, "automatischErledigt").toInt() == 1});
    }
    m_tabelle.setFiltered(gefiltert);
    // Compared with the start of the day, so the time of day does not matter. Due on 1 March with
    // 14 days: 15 March is not before the start of 15 March, so the entry is caught from 16 March
    // on.
    const QDateTime tagesbeginn(heute, QTime(0, 0));
    bool aufgerufen = false;
    for (const Eintrag &e : eintraege) {
        // done ones too: the server keeps their first completion
        if (e.faellig.addDays(erledigtTage) < tagesbeginn) {
            m_server.WiedervorlageEintragErledigen(e.id);
            aufgerufen = true;
        }
        // Checked independently of the step above, so one entry can be completed and then deleted
        // in the same run.
        if (e.automatisch && e.faellig.addDays(ueberfaelligTage) < tagesbeginn) {
            m_server.WiedervorlageEintragLoeschen(e.id);
            aufgerufen = true;
        }
    }
    if (aufgerufen)
        Laden();
    else
        m_tabelle.first();
    return aufgerufen;
}

// Decides for one entry whether the filter lets it through. An entry due on bis at 23:00 is still
// shown, one without a valid date is not. A null erledigt means the entry is open.
bool TWiedervorlageListe::Sichtbar(const QDateTime &wiedervorlage, const QVariant &erledigt, const QDate &bis,
                                   bool nurUnerledigte)
{
    // any time of the chosen day counts
    if (!wiedervorlage.isValid() || wiedervorlage.date() > bis)
        return false;
    return !nurUnerledigte || erledigt.isNull() || !erledigt.isValid();
}

// Works on the rows already loaded and fetches nothing. Switching off also removes the handler, so
// no old date limit stays behind in the table.
void TWiedervorlageListe::FilterSetzen(bool an, const QDate &bis, bool nurUnerledigte)
{
    if (!an) {
        m_tabelle.onFilterRecord = nullptr;
        m_tabelle.setFiltered(false);
        return;
    }
    // The limits are captured by value because the handler runs long after this call, for example
    // on the refilter in Laden.
    m_tabelle.onFilterRecord = [bis, nurUnerledigte](db::Dataset &t, bool &accept) {
        db::Field *f = t.findField(QStringLiteral("tsWiedervorlage"));
        db::Field *e = t.findField(QStringLiteral("tsErledigt"));
        accept = f && !f->isNull() &&
                 Sichtbar(f->asDateTime(), e && !e->isNull() ? e->value() : QVariant(), bis, nurUnerledigte);
    };
    // Off and on again, so that a table that was already filtered is also checked against the new
    // limits.
    m_tabelle.setFiltered(false);
    m_tabelle.setFiltered(true);
}

// A successful completion is followed by a reload, which brings the server's state into the table.
// The result is that of the completion alone, and meldung may be null and is written only on
// failure.
bool TWiedervorlageListe::Erledigen(qint64 id, QString *meldung)
{
    m_server.FFehlerMeldungen.clear();
    const bool ok = m_server.WiedervorlageEintragErledigen(id);
    if (!ok && meldung)
        *meldung = wvMeldungen(m_server);
    if (ok)
        Laden();
    return ok;
}

// Stops at the first failure: if the second of three ids fails, the first is already deleted and
// the third is not tried. The table is not reloaded here, so the caller has to call Laden. An
// empty list counts as success.
bool TWiedervorlageListe::Loeschen(const QList<qint64> &ids, QString *meldung)
{
    m_server.FFehlerMeldungen.clear();
    for (qint64 id : ids) {
        if (!m_server.WiedervorlageEintragLoeschen(id)) {
            if (meldung)
                *meldung = wvMeldungen(m_server);
            return false;
        }
    }
    return true;
}

QString TWiedervorlageListe::HinweisText(int ueberfaelligTage)
{
    return QStringLiteral("Hinweis: Nicht erledigte Einträge werden %1 Tage nach Ablauf des "
                          "Wiedervorlagedatums automatisch gelöscht (sofern nicht explizit vom Löschen "
                          "ausgenommen)")
        .arg(ueberfaelligTage);
}

// Builds the widgets and connections only; the grid stays empty until Oeffnen is called.
TFrm_Wiedervorlage::TFrm_Wiedervorlage(TWiedervorlageListe &liste, int erledigtTage, int ueberfaelligTage,
                                       bool filterAn, QWidget *parent)
    : QDialog(parent), m_liste(liste), m_erledigtTage(erledigtTage), m_ueberfaelligTage(ueberfaelligTage),
      m_filterAn(filterAn)
{
    setObjectName(QStringLiteral("TFrm_Wiedervorlage"));
    setWindowTitle(QStringLiteral("Wiedervorlage"));
    auto *lay = new QVBoxLayout(this);
    lblHinweis = new QLabel(TWiedervorlageListe::HinweisText(ueberfaelligTage), this);
    lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
    lblHinweis->setWordWrap(true);
    lay->addWidget(lblHinweis);
    auto *oben = new QHBoxLayout;
    oben->addWidget(new QLabel(QStringLiteral("Wiedervorlage bis"), this));
    dtpBis = new QDateEdit(Heute, this);
    dtpBis->setObjectName(QStringLiteral("dtpBis"));
    dtpBis->setCalendarPopup(true);
    dtpBis->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    oben->addWidget(dtpBis);
    chbxNurUnerledigte = new QCheckBox(QStringLiteral("Nur unerledigte Einträge zeigen"), this);
    chbxNurUnerledigte->setObjectName(QStringLiteral("chbxNurUnerledigte"));
    chbxNurUnerledigte->setChecked(true);
    oben->addWidget(chbxNurUnerledigte);
    const auto knopf = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Qt lets Enter press an auto-default button. Switched off so that Enter in
        // the grid or the date field cannot set off a deletion or an export.
        b->setAutoDefault(false);
        oben->addWidget(b);
    };
    knopf(btnAktualisieren, "btnAktualisieren", QStringLiteral("Ansicht aktualisieren"));
    knopf(btnLoeschen, "btnLoeschen", QStringLiteral("Eintrag löschen"));
    knopf(btnExport, "btnExport", QStringLiteral("Export nach Excel"));
    knopf(btnAllgemein, "btnAllgemein", QStringLiteral("Allgemeinen Eintrag anlegen"));
    oben->addStretch(1);
    lay->addLayout(oben);
    auto *hinweis2 = new QLabel(
        QStringLiteral("Erledigungsvermerk durch Doppelklick in Spalte \"Erledigt am\" setzen"), this);
    lay->addWidget(hinweis2);
    grdWiedervorlage = new QTableWidget(0, 9, this);
    grdWiedervorlage->setObjectName(QStringLiteral("grdWiedervorlage"));
    grdWiedervorlage->setHorizontalHeaderLabels(
        {QStringLiteral("Art"), QStringLiteral("Name"), QStringLiteral("Angelegt von"),
         QStringLiteral("Angelegt am"), QStringLiteral("Wiedervorlage am"), QStringLiteral("Bemerkung"),
         QStringLiteral("Erledigt am"), QStringLiteral("Erledigt von"),
         QStringLiteral("Nicht autom. löschen")});
    grdWiedervorlage->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdWiedervorlage->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click opens an editor only in cells flagged as editable. "Erledigt am" is not,
    // which leaves its double click free for setting the completion.
    grdWiedervorlage->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
    // Stable names for the stored widths, whatever the captions say.
    const char *const felder[] = {"typPersonText", "NameUndVorname",     "idBenutzer",
                                  "tsAngelegt",    "tsWiedervorlage",    "bemerkung",
                                  "tsErledigt",    "idBenutzerErledigt", "NichtLoeschen"};
    for (int c = 0; c < grdWiedervorlage->columnCount(); ++c)
        grdWiedervorlage->horizontalHeaderItem(c)->setData(ui::FieldNameRole, QString::fromLatin1(felder[c]));
    grdWiedervorlage->horizontalHeader()->setSectionResizeMode(wvSpBemerkung, QHeaderView::Stretch);
    lay->addWidget(grdWiedervorlage, 1);
    lblLeer = new QLabel(QStringLiteral("Keine Wiedervorlagedaten gefunden"), this);
    lblLeer->setObjectName(QStringLiteral("lblLeer"));
    lay->addWidget(lblLeer);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setAutoDefault(false);
    unten->addWidget(schliessen);
    lay->addLayout(unten);

    // The button is active only while the date or the check box differs from what was last applied
    // or has at least been touched since; AnsichtAktualisieren switches it off again.
    btnAktualisieren->setEnabled(false);
    connect(dtpBis, &QDateEdit::dateChanged, this, [this] { btnAktualisieren->setEnabled(true); });
    connect(chbxNurUnerledigte, &QCheckBox::toggled, this, [this] { btnAktualisieren->setEnabled(true); });
    connect(btnAktualisieren, &QPushButton::clicked, this, [this] { AnsichtAktualisieren(); });
    connect(btnLoeschen, &QPushButton::clicked, this, [this] { EintragLoeschen(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { Exportieren(); });
    connect(btnAllgemein, &QPushButton::clicked, this, [this] {
        if (AllgemeinenEintragAnlegen)
            AllgemeinenEintragAnlegen();
    });
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(grdWiedervorlage, &QTableWidget::cellDoubleClicked, this, [this](int zeile, int spalte) {
        if (spalte == wvSpErledigt)
            ErledigtSetzen(zeile);
    });
    // Qt sends cellChanged for changes made by code as well, so zelleGeaendert relies on m_fuellen
    // to ignore the filling of the grid.
    connect(grdWiedervorlage, &QTableWidget::cellChanged, this,
            [this](int z, int s) { zelleGeaendert(z, s); });
    resize(1100, 560);
}

TFrm_Wiedervorlage::~TFrm_Wiedervorlage()
{
    // The table belongs to the list and not to the dialog, so the dialog's filter must not stay on
    // it after closing.
    m_liste.FilterSetzen(false, QDate(), false);
}

// The order matters: the filter goes off before loading, tidying up may reload the table, and the
// filter is set only afterwards, just before drawing.
void TFrm_Wiedervorlage::Oeffnen()
{
    dtpBis->blockSignals(true);
    dtpBis->setDate(Heute);
    dtpBis->blockSignals(false);
    btnAktualisieren->setEnabled(false);
    m_liste.FilterSetzen(false, QDate(), false);
    m_liste.Laden();
    m_liste.Aufraeumen(Heute, m_erledigtTage, m_ueberfaelligTage);
    if (m_filterAn)
        m_liste.FilterSetzen(true, dtpBis->date(), chbxNurUnerledigte->isChecked());
    tabelleZeigen();
    // Has to follow tabelleZeigen, which fits the columns to their contents and would overwrite
    // stored widths. If none can be loaded, the remark column takes up the free space.
    if (Breiten && !Breiten->LoadGridWidthsForGrid(grdWiedervorlage, objectName(), QString()))
        grdWiedervorlage->horizontalHeader()->setSectionResizeMode(wvSpBemerkung, QHeaderView::Stretch);
}

// Accepting, rejecting and closing the window all end in done, so the column widths are saved on
// each of these ways out.
void TFrm_Wiedervorlage::done(int r)
{
    if (Breiten)
        Breiten->SaveGridWidthsForGridInList(grdWiedervorlage, objectName(), QString());
    QDialog::done(r);
}

void TFrm_Wiedervorlage::AnsichtAktualisieren()
{
    // From here on the filter stays in use for later openings too, even if the dialog was created
    // with it off.
    m_filterAn = true;
    m_liste.FilterSetzen(true, dtpBis->date(), chbxNurUnerledigte->isChecked());
    btnAktualisieren->setEnabled(false);
    tabelleZeigen();
}

// Returns the ids in grid order, thus only those of the rows that passed the filter.
QList<qint64> TFrm_Wiedervorlage::ZeilenIds() const
{
    QList<qint64> ids;
    for (int r = 0; r < grdWiedervorlage->rowCount(); ++r)
        ids << grdWiedervorlage->item(r, wvSpArt)->data(Qt::UserRole).toLongLong();
    return ids;
}

// Rebuilds the whole grid from the table's visible rows. m_fuellen must be set during this, or
// each new cell would be taken for a user's edit and written back.
void TFrm_Wiedervorlage::tabelleZeigen()
{
    m_fuellen = true;
    db::MemTable &t = m_liste.Tabelle();
    const int n = t.recordCount();
    grdWiedervorlage->clearContents();
    grdWiedervorlage->setRowCount(n);
    // Gives an empty text for a missing user id and also when no BenutzerName callback is set.
    const auto name = [this](const QVariant &id) {
        return id.isNull() || !BenutzerName ? QString() : BenutzerName(id.toLongLong());
    };
    for (int r = 0; r < n; ++r) {
        const auto zelle = [&](int s, const QString &text, bool editierbar) {
            auto *item = new QTableWidgetItem(text);
            if (!editierbar)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdWiedervorlage->setItem(r, s, item);
            return item;
        };
        // The id travels with the first cell, and every later action reads it from there instead
        // of trusting that grid row and table row still agree.
        zelle(wvSpArt, wvWert(t, r, "typPersonText").toString(), false)
            ->setData(Qt::UserRole, wvWert(t, r, "id").toLongLong());
        zelle(wvSpName, wvWert(t, r, "NameUndVorname").toString(), false);
        zelle(wvSpVon, name(wvWert(t, r, "idBenutzer")), false);
        zelle(wvSpAngelegt, wvDatumText(wvWert(t, r, "tsAngelegt"), true), false);
        zelle(wvSpWiedervorlage, wvDatumText(wvWert(t, r, "tsWiedervorlage")), true);
        zelle(wvSpBemerkung, wvWert(t, r, "bemerkung").toString(), true);
        zelle(wvSpErledigt, wvDatumText(wvWert(t, r, "tsErledigt"), true), false);
        zelle(wvSpErledigtVon, name(wvWert(t, r, "idBenutzerErledigt")), false);
        QTableWidgetItem *kb = zelle(wvSpNichtAuto, QString(), false);
        // Checkable but not editable, so the cell offers a box to tick and no text editor.
        kb->setFlags((kb->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        // The box has the opposite sense of the field: automatischErledigt 0 shows as ticked, 1 as
        // not ticked. A null value converts to 0 and is ticked as well.
        kb->setCheckState(wvWert(t, r, "automatischErledigt").toInt() == 0 ? Qt::Checked : Qt::Unchecked);
    }
    grdWiedervorlage->resizeColumnsToContents();
    grdWiedervorlage->horizontalHeader()->setSectionResizeMode(wvSpBemerkung, QHeaderView::Stretch);
    lblLeer->setVisible(n == 0);
    btnLoeschen->setEnabled(n > 0);
    m_fuellen = false;
}

// Writes one edited cell back to the table. The entry is located by id, because edit and post work
// on the table's current row. If the entry is no longer found, nothing is written.
void TFrm_Wiedervorlage::zelleGeaendert(int zeile, int spalte)
{
    if (m_fuellen || zeile < 0 || zeile >= grdWiedervorlage->rowCount())
        return;
    db::MemTable &t = m_liste.Tabelle();
    const qint64 id = grdWiedervorlage->item(zeile, wvSpArt)->data(Qt::UserRole).toLongLong();
    if (!t.locate(QStringLiteral("id"), id))
        return;
    QTableWidgetItem *item = grdWiedervorlage->item(zeile, spalte);
    if (!item || !t.edit())
        return;
    bool ok = true;
    if (spalte == wvSpWiedervorlage) {
        const QDate d = util::GermanDate(item->text());
        // The edit is given up before the message appears, and redrawing puts the stored date back
        // in place of the invalid text.
        if (!d.isValid()) {
            t.cancel();
            ui::MessageDialog(QStringLiteral("\"%1\" ist kein gültiges Datum für \"Wiedervorlage am\" "
                                             "(Format TT.MM.JJJJ).")
                                  .arg(item->text()),
                              ui::mtError, ui::mbOK);
            tabelleZeigen();
            return;
        }
        t.fieldByName(QStringLiteral("tsWiedervorlage"))->setValue(QDateTime(d, QTime(0, 0)));
    } else if (spalte == wvSpBemerkung) {
        t.fieldByName(QStringLiteral("bemerkung"))->setValue(item->text());
    } else if (spalte == wvSpNichtAuto) {
        t.fieldByName(QStringLiteral("automatischErledigt"))
            ->setValue(item->checkState() == Qt::Checked ? 0 : 1);
    } else {
        // The remaining columns are not for editing, so the edit state opened above is ended again
        // without a post.
        ok = false;
    }
    if (!ok) {
        t.cancel();
        return;
    }
    if (!t.post()) {
        // not saved on the server: the row goes back to what was loaded
        const QString meldung = t.lastError();
        // The error text is fetched before cancel, so the message shown is the one from the failed
        // post. The redraw then removes the rejected input from the grid.
        t.cancel();
        if (!meldung.isEmpty())
            ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
        tabelleZeigen();
    }
}

// Redraws after success and failure alike. With only open entries shown, a completed row drops out
// of the grid once the reload brings its completion time.
void TFrm_Wiedervorlage::ErledigtSetzen(int zeile)
{
    if (zeile < 0 || zeile >= grdWiedervorlage->rowCount())
        return;
    const qint64 id = grdWiedervorlage->item(zeile, wvSpArt)->data(Qt::UserRole).toLongLong();
    QString meldung;
    if (!m_liste.Erledigen(id, &meldung))
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
    tabelleZeigen();
}

void TFrm_Wiedervorlage::EintragLoeschen()
{
    QList<int> zeilen;
    for (const QModelIndex &i : grdWiedervorlage->selectionModel()->selectedRows())
        zeilen << i.row();
    std::sort(zeilen.begin(), zeilen.end());
    const bool mehrere = zeilen.size() >= 2;
    // With fewer than two selected rows the current row counts, even if it is not selected. With
    // no current row either, the list stays empty and no question is asked.
    if (!mehrere) {
        zeilen.clear();
        if (grdWiedervorlage->currentRow() >= 0)
            zeilen << grdWiedervorlage->currentRow();
    }
    const QString frage =
        mehrere ? QStringLiteral("Ausgewählte Datensätze löschen?") : QStringLiteral("Datensatz löschen?");
    if (!zeilen.isEmpty() && ui::MessageDialog(frage, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        // The ids are collected before anything is deleted, while the row numbers still fit the
        // grid.
        QList<qint64> ids;
        for (int z : zeilen)
            ids << grdWiedervorlage->item(z, wvSpArt)->data(Qt::UserRole).toLongLong();
        QString meldung;
        if (!m_liste.Loeschen(ids, &meldung))
            ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
    }
    grdWiedervorlage->clearSelection();
    // Reloads even after a "no" or an error, because a deletion that stopped halfway has already
    // removed some entries.
    m_liste.Laden();
    tabelleZeigen();
}

void TFrm_Wiedervorlage::Exportieren()
{
    // The grid is handed over rather than the table, so the export starts from the filtered rows
    // and formatted texts on screen.
    ui::ExportGridToExcelViewer(grdWiedervorlage, QStringLiteral("0.000"), QStringLiteral("Wiedervorlage"),
                                false, false);
}

void TFrm_Wiedervorlage::keyPressEvent(QKeyEvent *e)
{
    // no rows are added through the grid
    if (e->key() == Qt::Key_Insert) {
        e->accept();
        return;
    }
    // Other keys keep their usual effect; Escape, for instance, rejects the dialog and so reaches
    // done.
    QDialog::keyPressEvent(e);
}
