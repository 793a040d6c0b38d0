/*
 * A grid window in which grades, warnings and absence hours of a group are entered, with sorting,
 * filters and a switch between grades and points. The opener fills a data object from engine,
 * settings and school; the window loads it when shown and lets the grid edit its in-memory table.
 * Flags steer the flow: m_laedt and m_abbruch belong to a running load, m_punkte chooses how
 * grades are shown, m_ohneFrage lets the window close without asking. An open cell editor is
 * booked before sorting, saving or closing, so that its value counts.
 */
#include "groups/grids/gruppennmf.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QStylePainter>
#include <QToolButton>
#include <cmath>

#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/grids/gitterregister.h"
#include "groups/grids/nmfdaten.h"
#include "groups/gruppenaktion.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace groups {

namespace {

QToolButton *leerenKnopf(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("x"));
    b->setToolTip(QStringLiteral("Auswahl löschen"));
    return b;
}

// The choices as one insert into the drop-down's own model: added one by one, each item costs the
// drop-down its row insert and size bookkeeping (a term holds a hundred courses and more).
void auswahlSetzen(QComboBox *cb, const QList<QPair<QString, QVariant>> &eintraege)
{
    cb->clear();
    // A combo box starts out with a QStandardItemModel; with another model the loop below adds the
    // items one by one.
    auto *modell = qobject_cast<QStandardItemModel *>(cb->model());
    if (!modell) {
        for (const auto &[text, wert] : eintraege)
            cb->addItem(text, wert);
        return;
    }
    QList<QStandardItem *> zeilen;
    zeilen.reserve(eintraege.size());
    for (const auto &[text, wert] : eintraege) {
        auto *item = new QStandardItem(text);
        // UserRole is where currentData looks, and filterAnwenden reads the ID from there.
        item->setData(wert, Qt::UserRole);
        zeilen.append(item);
    }
    // The model takes over the items; callers then set the index themselves, as filling an empty
    // box can select the first entry.
    if (!zeilen.isEmpty())
        modell->invisibleRootItem()->appendRows(zeilen);
}

// A group box whose frame is drawn from a picture kept per look: Fusion scales its frame image in
// nine pieces on every paint, which cost as much as the rest of the box. The picture holds the frame
// over the solid ground of the window it stands on and is copied only where that ground lies under
// it, onto a raster device at whole pixels; the title is drawn by the style as before.
class TGruppenRahmen : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QColor ground = grund();
        const QTransform &t = painter.deviceTransform();
        // The picture is used just when a plain copy gives the same pixels: known solid ground, a
        // frame wanted, Fusion, raster painting, scale 1, a shift by whole pixels, full opacity. A
        // shift of 12.5, for instance, fails because floor gives 12, and the box is painted by the
        // base class.
        if (!ground.isValid() || !(option.subControls & QStyle::SC_GroupBoxFrame) ||
            qstrcmp(style()->metaObject()->className(), "QFusionStyle") != 0 ||
            painter.paintEngine()->type() != QPaintEngine::Raster ||
            painter.device()->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate ||
            t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || painter.opacity() != 1.0 ||
            painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
            QGroupBox::paintEvent(event);
            return;
        }
        // The frame as the style's group box draws it, first; then the rest without it.
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(option);
        frame.features = option.features;
        frame.lineWidth = option.lineWidth;
        frame.midLineWidth = option.midLineWidth;
        frame.rect = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        painter.drawImage(frame.rect.topLeft(), bild(frame, ground, painter.renderHints()));
        // Without this bit the style draws title and check box but leaves out the frame, which is
        // there already.
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }

private:
    // The solid colour of the window right under the box, or an invalid one when it is not known.
    QColor grund() const
    {
        // The box must stand directly on a window that fills its own ground; a box nested in
        // another widget gets no colour and is painted the usual way.
        const QWidget *fenster = parentWidget();
        if (autoFillBackground() || testAttribute(Qt::WA_StyledBackground) || !fenster ||
            !fenster->isWindow() || fenster->testAttribute(Qt::WA_NoSystemBackground) ||
            fenster->testAttribute(Qt::WA_TranslucentBackground) ||
            fenster->testAttribute(Qt::WA_StyledBackground))
            return {};
        const QBrush brush = fenster->palette().brush(fenster->backgroundRole());
        if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255)
            return {};
        return brush.color();
    }

    // The frame drawn once per size, ground, font height and kind of box (Fusion's frame starts lower
    // under a title or check box).
    const QImage &bild(const QStyleOptionFrame &frame, const QColor &ground,
                       QPainter::RenderHints hints) const
    {
        // Shared by the boxes of this class for the program's run, so equal boxes use one picture.
        static QHash<QString, QImage> bilder;
        // Whatever changes the look must be in the key, or a stale picture is shown: a titled 300
        // by 60 box on grey 232 with font height 16 starts with 300x60|ffe8e8e8|16|t, then style,
        // palette and hints follow.
        const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7|%8")
                                .arg(frame.rect.width())
                                .arg(frame.rect.height())
                                .arg(ground.rgba(), 0, 16)
                                .arg(frame.fontMetrics.height())
                                .arg(isCheckable() || !title().isEmpty() ? 't' : '-')
                                .arg(quintptr(style()), 0, 16)
                                .arg(frame.palette.cacheKey())
                                .arg(int(hints));
        auto it = bilder.find(key);
        if (it == bilder.end()) {
            // Resizing gives a new key for each size, so at 64 pictures the cache is emptied and
            // starts over.
            if (bilder.size() >= 64)
                bilder.clear();
            QImage look(frame.rect.size(), QImage::Format_ARGB32_Premultiplied);
            // The edges blend against the real ground here, so the finished picture is opaque and
            // can be copied as it is.
            look.fill(ground);
            QPainter p(&look);
            p.setRenderHints(p.renderHints(), false);
            p.setRenderHints(hints);
            QStyleOptionFrame at = frame;
            // The picture holds the frame alone, so its corner moves to the origin; paintEvent
            // puts it back at frame.rect.
            at.rect.moveTopLeft(QPoint(0, 0));
            style()->drawPrimitive(QStyle::PE_FrameGroupBox, &at, &p, this);
            // Painting must end before the image is copied into the cache.
            p.end();
            it = bilder.insert(key, look);
        }
        // The reference holds until the cache next changes; paintEvent draws from it at once.
        return *it;
    }
};

} // namespace

TFrm_GruppenNMF::TFrm_GruppenNMF(std::unique_ptr<TGruppenNMFDaten> daten, bool quartalsnotenZeigen,
                                 QWidget *parent)
    : TGitterFenster(parent), m_daten(std::move(daten)), m_quartal(quartalsnotenZeigen)
{
    setObjectName(QStringLiteral("TFrm_GruppenNMF"));
    QString abschnitt;
    if (EigeneSchuleObj)
        abschnitt = EigeneSchuleObj->SchuljahrAbschnittText(m_daten->Schuljahresabschnitts_ID);
    setWindowTitle(
        QStringLiteral("Gruppenweise Eingabe von Noten, Mahnungen und Fehlstunden für Schuljahr %1")
            .arg(abschnitt));

    auto *zeile = new QHBoxLayout;
    // The parent is the window itself, which the frame's picture needs to know its ground.
    auto *sortierung = new TGruppenRahmen(QStringLiteral("Sortierung"), this);
    auto *sl = new QHBoxLayout(sortierung);
    rbFachSchueler = new QRadioButton(QStringLiteral("Fach, Schüler"), sortierung);
    rbSchuelerFach = new QRadioButton(QStringLiteral("Schüler, Fach"), sortierung);
    rbKursSchueler = new QRadioButton(QStringLiteral("Kurs, Schüler"), sortierung);
    // Set before the buttons are connected, so it triggers no sort.
    rbFachSchueler->setChecked(true);
    const std::pair<QRadioButton *, TGruppenNMFDaten::TSortierung> knoepfe[] = {
        {rbFachSchueler, TGruppenNMFDaten::soFachSchueler},
        {rbSchuelerFach, TGruppenNMFDaten::soSchuelerFach},
        {rbKursSchueler, TGruppenNMFDaten::soKursSchueler}};
    for (const auto &[rb, art] : knoepfe) {
        sl->addWidget(rb);
        // toggled fires for the button going off as well as the one going on; the check of an lets
        // just the second sort.
        connect(rb, &QRadioButton::toggled, this, [this, art = art](bool an) {
            if (an && offeneEingabeBuchen())
                m_daten->Sortieren(art);
        });
    }
    zeile->addWidget(sortierung);

    auto *filter = new TGruppenRahmen(QStringLiteral("Filter"), this);
    auto *fl = new QHBoxLayout(filter);
    fl->addWidget(new QLabel(QStringLiteral("Fach"), filter));
    cbFach = new QComboBox(filter);
    cbFach->setObjectName(QStringLiteral("cbFach"));
    cbFach->setMinimumWidth(180);
    fl->addWidget(cbFach);
    btnFachLeeren = leerenKnopf(filter, "btnFachLeeren");
    fl->addWidget(btnFachLeeren);
    fl->addWidget(new QLabel(QStringLiteral("Kurs"), filter));
    cbKurs = new QComboBox(filter);
    cbKurs->setObjectName(QStringLiteral("cbKurs"));
    cbKurs->setMinimumWidth(140);
    fl->addWidget(cbKurs);
    btnKursLeeren = leerenKnopf(filter, "btnKursLeeren");
    fl->addWidget(btnKursLeeren);
    zeile->addWidget(filter, 1);
    oben()->addLayout(zeile);

    // activated comes from the user alone; the clear buttons change the index in code and so apply
    // the filter themselves.
    connect(cbFach, &QComboBox::activated, this, [this] { filterAnwenden(); });
    connect(cbKurs, &QComboBox::activated, this, [this] { filterAnwenden(); });
    connect(btnFachLeeren, &QToolButton::clicked, this, [this] {
        cbFach->setCurrentIndex(-1);
        filterAnwenden();
    });
    connect(btnKursLeeren, &QToolButton::clicked, this, [this] {
        cbKurs->setCurrentIndex(-1);
        filterAnwenden();
    });

    m_daten->geaendert = [this] { aenderungMelden(); };
    m_daten->fortschritt = [this](int erledigt, int gesamt) { return fortschritt(erledigt, gesamt); };
    spaltenSetzen();

    DataGrid *g = grid();
    g->setCheckBoxColumn(QStringLiteral("Mahnung"));
    // Runs for every cell painted: the fields are looked up once.
    db::MemTable &t = m_daten->mtblNMF();
    const db::Field *note = t.fieldByName(QStringLiteral("Note"));
    const db::Field *mahnung = t.fieldByName(QStringLiteral("Mahnung"));
    const int iMahnung = mahnung->index();
    const int iHatMahnDatum = t.fieldIndex(QStringLiteral("HatMahnDatum"));
    g->OnGetCellParams = [this, note, mahnung, iMahnung, iHatMahnDatum](int row, int column,
                                                                        QStyleOptionViewItem &option) {
        const db::Field *fld = grid()->fieldForColumn(column);
        // Grey marks read-only columns, but the grade column keeps its ground even when it is
        // locked.
        if (fld && fld->isReadOnly() && fld != note)
            option.backgroundBrush = QColor(232, 232, 232); // the columns nobody edits
        if (fld != mahnung)
            return;
        const db::MemTable &t = m_daten->mtblNMF();
        if (t.rowValue(row, iMahnung).toString() != QLatin1String("+"))
            return;
        // A warning shows green with a date and red without one; rows without the plus sign have
        // left above.
        const bool datum = t.rowValue(row, iHatMahnDatum).toString() == QLatin1String("+");
        option.backgroundBrush = datum ? QColor(0, 128, 0) : QColor(255, 0, 0);
    };
    g->OnOpenDropDown = [this](int row, int column, DataGrid::ValueList &values) {
        if (grid()->fieldForColumn(column) == m_daten->mtblNMF().fieldByName(QStringLiteral("Note")))
            values = NotenAuswahl(row);
    };
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { TitelKlick(s); });
    // The window closes when this yields true: the open cell must be booked and changed data must
    // be saved; with no changes nothing is written.
    uebernehmenSchliesst(
        [this] { return offeneEingabeBuchen() && (!m_daten->fModified || DatenSpeichern()); });
    connect(btnAbbrechen(), &QPushButton::clicked, this, [this] {
        // During a load the button just asks it to stop, and the window stays open.
        if (m_laedt) {
            m_abbruch = true;
            return;
        }
        // Set before reject, so schliessenErlaubt lets the edits go without a question.
        m_ohneFrage = true;
        QDialog::reject();
    });
    ladenBeimZeigen([this] { DatenLaden(); });
}

// The grid's callbacks and model use m_daten, so the grid is taken down here, before members are
// destroyed.
TFrm_GruppenNMF::~TFrm_GruppenNMF()
{
    gitterAbbauen();
}

void TFrm_GruppenNMF::spaltenSetzen()
{
    db::MemTable &t = m_daten->mtblNMF();
    // The position decides: entries 0 to 6 are locked, so Fachlehrer_ID at 6 is read-only and
    // Mahnung at 7 can be edited; fields not listed get -1 and are hidden.
    const QStringList sichtbar{"LfdNr", "Name",          "Klasse",  "FachKrz", "KursartInternBez",
                               "Kurs",  "Fachlehrer_ID", "Mahnung", "FehlStd", "uFehlStd",
                               "Note",  "NoteQuartal"};
    for (int i = 0; i < t.fieldCount(); ++i) {
        db::Field *f = t.field(i);
        const int pos = sichtbar.indexOf(f->fieldName());
        f->setVisible(pos >= 0 && (f->fieldName() != QLatin1String("NoteQuartal") || m_quartal));
        f->setReadOnly(pos >= 0 && pos < 7);
    }
    // Shown as the teacher's name; the teacher list is read once.
    DataGrid::ValueList lehrer;
    db::ResultSet rs;
    if (m_daten->Verbindung().select(QStringLiteral("select ID, Nachname, Vorname from K_Lehrer"), rs))
        for (const QVariantList &r : rs.rows)
            lehrer.append({r.at(0).toString(), gitter::NameVorname(r.at(1), r.at(2))});
    grid()->setValueList(QStringLiteral("Fachlehrer_ID"), lehrer);
    grid()->setColumnTitle(QStringLiteral("Fachlehrer_ID"), QStringLiteral("Lehrkraft"));
    // The model takes the visible columns once: each new model costs the grid its header set-up.
    setDataset(&t);
    // After setDataset, because the new heading is announced through the grid's model.
    notenListeSetzen();
}

// Pairs of stored and shown text. In points mode the row doesn't matter: the notation is stored
// and its points are shown, so if the table gives 12 for 2+, the pair is 2+ and 12. A notation
// without points shows itself.
QList<QPair<QString, QString>> TFrm_GruppenNMF::NotenAuswahl(int zeile) const
{
    QList<QPair<QString, QString>> out;
    rest::TDM_REST *dm = rest::DM_REST;
    if (!dm)
        return out;
    // The empty entry clears the grade.
    out.append({QString(), QString()});
    if (m_punkte) {
        for (const QString &n : gitter::Notationen()) {
            const QVariant p =
                dm->mtblPunkte->isActive()
                    ? dm->mtblPunkte->lookup(QStringLiteral("kuerzel"), n, QStringLiteral("punkte"))
                    : QVariant();
            out.append({n, p.isNull() ? n : p.toString()});
        }
        return out;
    }
    db::MemTable &t = m_daten->mtblNMF();
    QString stufe;
    // The row's own year and school branch give its stage; a row outside the table, such as -1,
    // falls back to the stage that f12_13 stands for.
    if (zeile >= 0 && zeile < t.recordCount())
        stufe =
            m_daten->Stufe(t.rowValue(zeile, t.fieldIndex(QStringLiteral("Jahrgang_ID"))).toInt(),
                           t.rowValue(zeile, t.fieldIndex(QStringLiteral("ASDJahrgang"))).toString(),
                           t.rowValue(zeile, t.fieldIndex(QStringLiteral("ASDSchulgliederung"))).toString());
    else
        stufe = m_daten->f12_13 ? QStringLiteral("SII-2") : QStringLiteral("SI");
    const QString art = m_daten->NotenArt(stufe);
    db::MemTable *n = dm->mtblNoten;
    if (!n->isActive())
        return out;
    const int iKrz = n->fieldIndex(QStringLiteral("kuerzel")), iArt = n->fieldIndex(QStringLiteral("art"));
    for (int r = 0; r < n->recordCount(); ++r) {
        const QString krz = n->rowValue(r, iKrz).toString();
        // An empty art lets rows of each kind through; rows without a kuerzel are skipped in
        // either case.
        if (krz.isEmpty() || (!art.isEmpty() && n->rowValue(r, iArt).toString() != art))
            continue;
        out.append({krz, krz});
    }
    return out;
}

void TFrm_GruppenNMF::notenListeSetzen()
{
    // The list holds every grade of the catalogue, so that stored grades show; the drop-down
    // narrows it to the row's stage.
    const bool punkte = m_punkte;
    // The empty entry first in each list: a grade can be cleared.
    QList<QPair<QString, QString>> alle;
    if (punkte)
        alle = NotenAuswahl(-1);
    else if (rest::DM_REST && rest::DM_REST->mtblNoten->isActive())
        for (const QString &krz : gitter::Spalte(*rest::DM_REST->mtblNoten, QStringLiteral("kuerzel")))
            if (!krz.isEmpty())
                alle.append({krz, krz});
    if (!punkte && !alle.isEmpty())
        alle.prepend({QString(), QString()});
    // A list holding no grade leaves the column's earlier list in place; in points mode
    // NotenAuswahl has put in the empty entry, giving 17 with the sixteen notations.
    if (alle.size() > 1)
        grid()->setValueList(QStringLiteral("Note"), alle);
    // Quarter grades are shown as grades even in points mode.
    DataGrid::ValueList quartal;
    if (rest::DM_REST && rest::DM_REST->mtblNoten->isActive())
        for (const QString &krz : gitter::Spalte(*rest::DM_REST->mtblNoten, QStringLiteral("kuerzel")))
            if (!krz.isEmpty())
                quartal.append({krz, krz});
    if (!quartal.isEmpty()) {
        quartal.prepend({QString(), QString()});
        grid()->setValueList(QStringLiteral("NoteQuartal"), quartal);
    }
    grid()->setColumnTitle(QStringLiteral("Note"),
                           punkte ? QStringLiteral("Punkte") : QStringLiteral("Note"));
    if (grid()->model())
        emit grid()->model()->headerDataChanged(Qt::Horizontal, 0, grid()->model()->columnCount() - 1);
}

void TFrm_GruppenNMF::TitelKlick(int spalte)
{
    // Outside f12_13 a title click changes nothing.
    if (!m_daten->f12_13)
        return;
    if (grid()->fieldForColumn(spalte) != m_daten->mtblNMF().fieldByName(QStringLiteral("Note")))
        return;
    // The open cell is booked while the list it was filled from is still in force.
    offeneEingabeBuchen();
    m_punkte = !m_punkte;
    notenListeSetzen();
}

void TFrm_GruppenNMF::filterAnwenden()
{
    // 0 stands for no choice: subject 12 without a course gives FilterSetzen(12, 0).
    const int fach = cbFach->currentIndex() >= 0 ? cbFach->currentData().toInt() : 0;
    const int kurs = cbKurs->currentIndex() >= 0 ? cbKurs->currentData().toInt() : 0;
    m_daten->FilterSetzen(fach, kurs);
}

bool TFrm_GruppenNMF::DatenLaden()
{
    // While this is set, closing and the cancel button turn into a stop request.
    m_laedt = true;
    m_abbruch = false;
    hinweis()->clear();
    const bool ok = m_daten->DatenLaden();
    // Cleared before the message box, so that the window can be closed again from then on.
    m_laedt = false;
    progress()->hide();
    // A stopped load is reported, yet the lists below are still filled from what the data object
    // holds.
    if (!ok)
        Frage(QStringLiteral("Abbruch durch Benutzer"), util::mtInformation, util::mbOK);
    QList<QPair<QString, QVariant>> faecher, kurse;
    faecher.reserve(m_daten->Faecher.size());
    for (const TNMFFach &f : std::as_const(m_daten->Faecher))
        faecher.append({f.FachKrz + QStringLiteral(" - ") + f.Bezeichnung, f.ID});
    auswahlSetzen(cbFach, faecher);
    cbFach->setCurrentIndex(-1);
    kurse.reserve(m_daten->KursListe.size());
    for (const auto &[id, krz] : std::as_const(m_daten->KursListe))
        kurse.append({krz, id});
    auswahlSetzen(cbKurs, kurse);
    cbKurs->setCurrentIndex(-1);
    btnUebernehmen()->setEnabled(false);
    m_punkte = m_daten->f12_13;
    hinweis()->setText(m_daten->f12_13
                           ? QStringLiteral("Zum Umschalten von Noten auf Punkte (oder umgekehrt) auf "
                                            "den entsprechenden Spaltentitel klicken")
                           : QString());
    // The load's reset brought the columns already (the warning column goes in the upper stage):
    // the grid keeps its model.
    notenListeSetzen();
    grid()->resizeColumnsToContents();
    m_geladen = true;
    return ok;
}

bool TFrm_GruppenNMF::DatenSpeichern()
{
    // No bar: the save takes in no events, so a bar shown for it would never be painted.
    return speichernUeber([this](QString *fehler) { return m_daten->DatenSpeichern(fehler); });
}

bool TFrm_GruppenNMF::schliessenErlaubt()
{
    // Closing during a load is refused; it asks the load to stop instead, and the user closes
    // again afterwards.
    if (m_laedt) {
        m_abbruch = true;
        return false;
    }
    // Booked first, so that a value still in the editor counts in fModified.
    offeneEingabeBuchen();
    if (m_ohneFrage || !m_daten->fModified)
        return true;
    // Any answer but yes closes the window and drops the edits.
    if (Frage(QStringLiteral("Sollen die Änderungen gespeichert werden?"), util::mtConfirmation,
              util::mbYesNo) != util::mrYes)
        return true;
    // Not saved: the window stays with the edits.
    return DatenSpeichern();
}

bool GruppenNMFZeigen(TGruppenAktion &engine, const QVariantMap &args)
{
    db::Connection *c = engine.Verbindung();
    if (!c)
        return false;
    auto daten = std::make_unique<TGruppenNMFDaten>(*c);
    daten->Schueler_IDs = engine.SchuelerListe();
    // A term passed in args takes precedence over the engine's.
    daten->Schuljahresabschnitts_ID =
        args.value(QStringLiteral("Abschnitt"), engine.Schuljahresabschnitts_ID).toInt();
    daten->Jahrgang_IDs = engine.Jahrgang_IDs();
    // Holding the engine by reference works because the dialog is modal and ends inside this
    // function.
    daten->leistungsdatenErlaubt = [&engine](qint64 s, int k) {
        return engine.LeistungsdatenAendernErlaubt(s, k);
    };
    if (TessilSettings) {
        daten->NoteneingabeAlle = TessilSettings->FNoteneingabeAlle;
        daten->NoteneingabeGesperrt = TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
        daten->ErwNotenSI = TessilSettings->FErwNotenSI;
    }
    if (EigeneSchuleObj)
        daten->EigeneSchulform = EigeneSchuleObj->SchulformKrz();
    TFrm_GruppenNMF f(std::move(daten), TessilSettings && TessilSettings->FQuartalsnotenZeigen);
    return ui::execModal(&f) == QDialog::Accepted;
}

} // namespace groups

// Runs at program start through a static constant and puts the opener in the registry under this
// name.
TESSIL_GITTER_FENSTER("TFrm_GruppenNMF", &groups::GruppenNMFZeigen);
