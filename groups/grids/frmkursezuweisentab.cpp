/*
 * Shows courses as columns against students as rows and lets the user assign courses by clicking
 * cells or dragging across them. m_matrix holds the data, and the model only translates between it
 * and a grid that has four header rows and three leading columns more. Mouse and menu actions
 * therefore subtract 4 and 3 before calling the matrix, then tell the model what to repaint.
 * TabelleAufbauen loads the matrix for the chosen section and filters, ZuweisungenSpeichern stores
 * it. Before a reload and on closing, unsaved changes are first offered for saving.
 */
#include "groups/grids/frmkursezuweisentab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

// ---------------------------------------------------------------- model

TKursMatrixModel::TKursMatrixModel(TKursMatrix &matrix, QObject *parent)
    : QAbstractTableModel(parent), m(matrix)
{
}

int TKursMatrixModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0. Otherwise the four header rows are
    // added: 25 students give 29 rows, with the first student in row 4.
    return parent.isValid() ? 0 : 4 + int(m.Schueler().size());
}

int TKursMatrixModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3 + int(m.Kurse().size());
}

// Answers for four regions: the corner above the student columns, the course headers, the student
// details and the assignment cells. The order of the tests matters, because each later access to
// Kurse() or Schueler() relies on the earlier returns having excluded rows and columns that would
// give a negative index.
QVariant TKursMatrixModel::data(const QModelIndex &index, int role) const
{
    const int r = index.row(), c = index.column();
    const bool kopf = r < 4 || c < 3;
    if (role == Qt::TextAlignmentRole)
        return c >= 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole) {
        if (r < 4)
            return QApplication::palette().button();
        // The header rows have already returned, so this colours every second student: row 4 stays
        // plain, row 5 is blue, row 6 plain again.
        if ((r % 2) == 1)
            return QColor(0xA6, 0xCA, 0xF0); // sky blue
        return {};
    }
    if (role == Qt::FontRole && r == 3 && c < 3) {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
    }
    if (role != Qt::DisplayRole)
        return {};
    // Of the corner only row 3 carries text, the titles of the student columns; the rows above it
    // stay empty.
    if (r < 4 && c < 3)
        return r == 3
                   ? QStringList{QStringLiteral("Name"), QStringLiteral("Jahrgang"), QStringLiteral("Klasse")}
                         .at(c)
                   : QVariant();
    // The four rows above a course show its header value from Kopf, the subject, the grade levels
    // and the general course type. The value from Kopf can change with the assignments, which is
    // why zelleGeaendert repaints row 0.
    if (r < 4) {
        const TMatrixKurs &k = m.Kurse().at(c - 3);
        switch (r) {
        case 0:
            return m.Kopf(c - 3);
        case 1:
            return k.FachKrz;
        case 2:
            return k.Jahrgaenge;
        default:
            return k.AllgKrz;
        }
    }
    const TMatrixSchueler &s = m.Schueler().at(r - 4);
    if (c == 0)
        return s.Name;
    if (c == 1)
        return s.Jahrgang;
    if (c == 2)
        return s.Klasse;
    Q_UNUSED(kopf);
    return m.Zelle(r - 4, c - 3);
}

// A full reset, for cases where the numbers of rows and columns or many cells may have changed. It
// also clears the view's current cell, and the callers set the column widths again afterwards.
void TKursMatrixModel::neuAnzeigen()
{
    beginResetModel();
    endResetModel();
}

void TKursMatrixModel::zelleGeaendert(int zeile, int spalte)
{
    emit dataChanged(index(zeile, spalte), index(zeile, spalte));
    emit dataChanged(index(0, spalte), index(0, spalte)); // the count
}

// ---------------------------------------------------------------- chooser

TFrm_KursartAuswahl::TFrm_KursartAuswahl(const QList<TSchulKursart> &arten, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_KursartAuswahl"));
    setWindowTitle(QStringLiteral("Kursart auswählen"));
    auto *lay = new QFormLayout(this);
    lucbxKursart = new QComboBox(this);
    lucbxKursart->addItem(QString(), QVariant());
    for (const TSchulKursart &a : arten)
        lucbxKursart->addItem(a.InternBez + QStringLiteral("  ") + a.Bezeichnung, a.InternBez);
    lay->addRow(QStringLiteral("individuelle Kursart"), lucbxKursart);
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    lay->addRow(abbrechen);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only when the user picks an entry, not when code changes the index, so
    // filling the box cannot close the dialog. Picking a course type accepts at once, which is why
    // there is no OK button; the empty entry keeps the dialog open.
    connect(lucbxKursart, &QComboBox::activated, this, [this] {
        if (!Gewaehlt().isEmpty())
            accept();
    });
    lucbxKursart->setFocus();
}

QString TFrm_KursartAuswahl::Gewaehlt() const
{
    return listen::SchluesselText(lucbxKursart);
}

// ---------------------------------------------------------------- window

TFrm_KurseZuweisenTab::TFrm_KurseZuweisenTab(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_matrix(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_KurseZuweisenTab"));
    setWindowTitle(QStringLiteral("Kurse tabellarisch zuweisen"));
    resize(1100, 700);
    m_model = new TKursMatrixModel(m_matrix, this);
    // Lets the matrix ask for a course type without knowing about windows. An empty string tells
    // it that the user cancelled.
    m_matrix.kursartWaehlen = [this](const QList<TSchulKursart> &arten) {
        TFrm_KursartAuswahl dlg(arten, this);
        return ui::execModal(&dlg) == QDialog::Accepted ? dlg.Gewaehlt() : QString();
    };
    auto *lay = new QVBoxLayout(this);
    auto *einst = new QGroupBox(QStringLiteral("Einstellungen"), this);
    auto *el = new QHBoxLayout(einst);
    auto *jahr = new QFormLayout;
    ledSchuljahr = new QComboBox(einst);
    cbxSort = new QComboBox(einst);
    cbxSort->addItems({QStringLiteral("Kursbezeichnung"), QStringLiteral("Fach-Sortierung")});
    const QString abschnittWort =
        EigeneSchuleObj ? EigeneSchuleObj->AbschnittBez() : QStringLiteral("Abschnitt");
    jahr->addRow(QStringLiteral("Jahr und ") + abschnittWort, ledSchuljahr);
    jahr->addRow(QStringLiteral("Sortierung"), cbxSort);
    el->addLayout(jahr);
    pnlFilter = new QWidget(einst);
    auto *fl = new QFormLayout(pnlFilter);
    cbxFach = new QComboBox(pnlFilter);
    cbxKursart = new QComboBox(pnlFilter);
    lucbxFachgruppe = new QComboBox(pnlFilter);
    for (QComboBox *b : {cbxFach, cbxKursart})
        b->installEventFilter(this);
    fl->addRow(QStringLiteral("Fach"), cbxFach);
    fl->addRow(QStringLiteral("Kursart"), cbxKursart);
    fl->addRow(QStringLiteral("Fachgruppe"), lucbxFachgruppe);
    el->addWidget(pnlFilter);
    btnGetIt = new QPushButton(QStringLiteral("Daten aktualisieren"), einst);
    el->addWidget(btnGetIt, 0, Qt::AlignBottom);
    el->addStretch();
    btnCancel = new QPushButton(QStringLiteral("Schließen"), einst);
    el->addWidget(btnCancel, 0, Qt::AlignBottom);
    lay->addWidget(einst);
    // The filter lists are filled from the loaded matrix, so the panel stays hidden until the
    // first load is done. TabelleAufbauen also takes a hidden panel to mean that no filter
    // applies.
    pnlFilter->hide();

    grdKurse = new QTableView(this);
    grdKurse->setObjectName(QStringLiteral("grdKurse"));
    grdKurse->setModel(m_model);
    grdKurse->horizontalHeader()->hide();
    grdKurse->verticalHeader()->hide();
    grdKurse->verticalHeader()->setDefaultSectionSize(18);
    grdKurse->setSelectionMode(QAbstractItemView::NoSelection);
    grdKurse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Move events without a pressed button arrive only with tracking on; eventFilter needs them to
    // let the current cell follow the pointer.
    grdKurse->setMouseTracking(true);
    // Mouse events go to the viewport and key events to the view itself, so the filter has to be
    // installed on both.
    grdKurse->viewport()->installEventFilter(this);
    grdKurse->installEventFilter(this);
    grdKurse->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grdKurse, 1);

    auto *speicher = new QGroupBox(QStringLiteral("Speicheroptionen"), this);
    auto *sl = new QHBoxLayout(speicher);
    sl->addWidget(new QLabel(QStringLiteral("Falls Fach (ohne Kursangabe) schon vorhanden"), speicher));
    chbxFachVorhanden = new QComboBox(speicher);
    // The order of these entries is fixed: ZuweisungenSpeichern casts the index straight to
    // TFachVorhanden.
    chbxFachVorhanden->addItems({QStringLiteral("Vorhandenen Facheintrag um Kursangabe ergänzen"),
                                 QStringLiteral("Neuen Facheintrag erzeugen"),
                                 QStringLiteral("Keine Änderung durchführen")});
    sl->addWidget(chbxFachVorhanden);
    chbxDelFach =
        new QCheckBox(QStringLiteral("Fach beim Schüler löschen, wenn Kurs entfernt wird"), speicher);
    chbxDelFach->setChecked(true);
    sl->addWidget(chbxDelFach);
    sl->addStretch();
    btnOK = new QPushButton(QStringLiteral("In Leistungsdaten übernehmen"), speicher);
    sl->addWidget(btnOK);
    lay->addWidget(speicher);

    pumKursart = new QMenu(this);
    pumKursart->addAction(QStringLiteral("Kursart wählen"), this,
                          &TFrm_KurseZuweisenTab::KursartWaehlenClick);
    pumKursart->addAction(QStringLiteral("Kurs bei allen Schülern eintragen"), this,
                          &TFrm_KurseZuweisenTab::KursBeiAllenClick);
    pumKursart->addSeparator();
    pumKursart->addAction(QStringLiteral("Spalte \"unsichtbar\" machen"), this,
                          &TFrm_KurseZuweisenTab::SpalteUnsichtbarClick);
    pumKursart->addAction(QStringLiteral("Breite aller Spalten wie Breite der aktuelle Spalte"), this,
                          &TFrm_KurseZuweisenTab::BreiteAllerSpaltenClick);
    // A scroll area reports this position in viewport coordinates, hence the mapping through the
    // viewport. The menu actions work on the current cell, which the right button press in
    // eventFilter has set beforehand.
    connect(grdKurse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pumKursart->popup(grdKurse->viewport()->mapToGlobal(p)); });
    // Dragging one course column resizes them all. If a column is pulled to 120, FColWidth becomes
    // 120 and spaltenBreiten resizes the rest; their signals report 120 again, and the comparison
    // ends the recursion. The test for a positive width keeps a column set to 0 by
    // SpalteUnsichtbarClick from collapsing the others.
    connect(grdKurse->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int neu) {
        if (c >= 3 && neu > 0 && neu != FColWidth) {
            FColWidth = neu;
            spaltenBreiten();
        }
    });
    connect(btnGetIt, &QPushButton::clicked, this, &TFrm_KurseZuweisenTab::TabelleAufbauen);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_KurseZuweisenTab::ZuweisungenSpeichern);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TGruppenKontext &k = m_matrix.Kontext();
    if (k.con) {
        listen::Abschnitte(ledSchuljahr, *k.con, k.rahmen.aktAbschnittID);
        lucbxFachgruppe->addItem(QString(), QVariant());
    }
    // Without settings the member keeps the value it already has.
    if (TessilSettings)
        DoppelEintragVermeiden = TessilSettings->FDoppelteFaecherVermeiden;
    gitter::Gitterlinien(this);
}

// Does the first load. It is not tied to a show event, so whoever creates the window has to call
// it.
void TFrm_KurseZuweisenTab::FormShow()
{
    listen::Waehle(ledSchuljahr, m_matrix.Kontext().rahmen.aktAbschnittID);
    TabelleAufbauen();
}

void TFrm_KurseZuweisenTab::fragenUndSpeichern()
{
    if (m_matrix.Modified() && ui::MessageDialog(QStringLiteral("Sollen die Änderungen gespeichert werden?"),
                                                 ui::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        ZuweisungenSpeichern();
}

void TFrm_KurseZuweisenTab::TabelleAufbauen()
{
    // Must come first, since the reload below replaces the matrix that holds the unsaved changes.
    fragenUndSpeichern();
    TMatrixFilter f;
    f.nachSortierung = cbxSort->currentIndex() == 1;
    if (!pnlFilter->isHidden()) {
        // The visible text decides, not the stored key: an emptied box means all subjects.
        f.fachId = cbxFach->currentText().isEmpty() ? 0 : listen::SchluesselInt(cbxFach);
        f.allgKrz = cbxKursart->currentText();
        f.fachgruppe = listen::SchluesselInt(lucbxFachgruppe);
    }
    // Qt keeps override cursors on a stack, so each set needs its restore; do not put an early
    // return between the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_matrix.TabelleAufbauen(listen::SchluesselInt(ledSchuljahr), f);
    QApplication::restoreOverrideCursor();
    // With a subject filter the matrix holds only courses of that subject, and a rebuild would
    // shrink the list to a single entry. It is therefore rebuilt only after a load without that
    // filter, with one entry per Fach_ID even if a subject has several courses.
    if (f.fachId == 0) {
        const int alt = listen::SchluesselInt(cbxFach);
        cbxFach->clear();
        cbxFach->addItem(QString(), QVariant());
        QSet<int> drin;
        for (const TMatrixKurs &k : m_matrix.Kurse())
            if (!drin.contains(k.Fach_ID)) {
                drin.insert(k.Fach_ID);
                cbxFach->addItem(k.FachKrz, k.Fach_ID);
            }
        listen::Waehle(cbxFach, alt);
    }
    // This list is only added to, because a filtered load does not show all course types. The
    // empty entry is put back at the top if the delete key has cleared the box. If the earlier
    // text is no longer found, findText gives -1 and max turns that into 0, the empty entry.
    const QString gewaehlt = cbxKursart->currentText();
    if (cbxKursart->findText(QString()) < 0)
        cbxKursart->insertItem(0, QString());
    for (const TMatrixKurs &k : m_matrix.Kurse())
        if (k.AllgKrz != QLatin1String("?") && cbxKursart->findText(k.AllgKrz) < 0)
            cbxKursart->addItem(k.AllgKrz);
    cbxKursart->setCurrentIndex(std::max(0, cbxKursart->findText(gewaehlt)));
    // 0 means that no width has been set yet. A width the user has chosen is kept across reloads.
    if (FColWidth == 0)
        FColWidth = 80;
    // The reset has to precede the widths, since the view knows the new number of columns only
    // afterwards.
    m_model->neuAnzeigen();
    grdKurse->setColumnWidth(0, 200);
    grdKurse->setColumnWidth(1, 60);
    grdKurse->setColumnWidth(2, 60);
    spaltenBreiten();
    pnlFilter->show();
}

void TFrm_KurseZuweisenTab::spaltenBreiten()
{
    // Starts at the first course column, so the student columns keep their own widths. Columns
    // that were set to width 0 become visible again here.
    for (int c = 3; c < m_model->columnCount(); ++c)
        grdKurse->setColumnWidth(c, FColWidth);
}

bool TFrm_KurseZuweisenTab::ZuweisungenSpeichern()
{
    QString fehler;
    const bool ok = m_matrix.ZuweisungenSpeichern(TFachVorhanden(chbxFachVorhanden->currentIndex()),
                                                  chbxDelFach->isChecked(), DoppelEintragVermeiden, fehler);
    if (!ok) {
        ui::MessageDialog(QStringLiteral("Die Zuweisungen wurden nicht gespeichert.\n") + fehler, ui::mtError,
                          ui::mbOK);
        return false;
    }
    m_model->neuAnzeigen();
    spaltenBreiten();
    QString text = QStringLiteral("Fertig");
    // A successful save can still have left out single entries; the matrix lists them in
    // Uebersprungen and they are shown below the success message.
    if (!m_matrix.Uebersprungen().isEmpty())
        text += QStringLiteral("\n\nNicht gespeichert:\n") + m_matrix.Uebersprungen().join(QLatin1Char('\n'));
    ui::MessageDialog(text, ui::mtInformation, ui::mbOK);
    return true;
}

// Takes grid coordinates and turns them into matrix indexes: row 6, column 5 is student 2, course
// 2. Header rows and student columns are refused with false before the subtraction could go
// negative.
bool TFrm_KurseZuweisenTab::ZelleUmschalten(int zeile, int spalte)
{
    if (zeile < 4 || spalte < 3)
        return false;
    const bool r = m_matrix.ZelleUmschalten(zeile - 4, spalte - 3);
    m_model->zelleGeaendert(zeile, spalte);
    return r;
}

void TFrm_KurseZuweisenTab::KursartWaehlenClick()
{
    const QModelIndex i = grdKurse->currentIndex();
    if (!TKursMatrixModel::istSchuelerZelle(i))
        return;
    m_matrix.KursartWaehlen(i.row() - 4, i.column() - 3);
    m_model->zelleGeaendert(i.row(), i.column());
}

void TFrm_KurseZuweisenTab::KursBeiAllenClick()
{
    const QModelIndex i = grdKurse->currentIndex();
    // Only the column counts here, so the action also works from a header cell above the course.
    if (!i.isValid() || i.column() < 3)
        return;
    m_matrix.KursBeiAllenEintragen(i.column() - 3);
    m_model->neuAnzeigen();
    spaltenBreiten();
}

void TFrm_KurseZuweisenTab::SpalteUnsichtbarClick()
{
    const QModelIndex i = grdKurse->currentIndex();
    if (!i.isValid())
        return;
    // The column is only narrowed to 0, not removed from the model. The current cell then moves
    // one to the right, so that repeating the action takes the next column; at the last column it
    // stays.
    grdKurse->setColumnWidth(i.column(), 0);
    if (i.column() + 1 < m_model->columnCount())
        grdKurse->setCurrentIndex(m_model->index(i.row(), i.column() + 1));
}

void TFrm_KurseZuweisenTab::BreiteAllerSpaltenClick()
{
    const QModelIndex i = grdKurse->currentIndex();
    if (!i.isValid() || i.column() < 3)
        return;
    // The shared width is set before the columns are resized, so the resize handler sees equal
    // values and does nothing.
    FColWidth = grdKurse->columnWidth(i.column());
    spaltenBreiten();
}

bool TFrm_KurseZuweisenTab::eventFilter(QObject *o, QEvent *e)
{
    if ((o == cbxFach || o == cbxKursart) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            // Clears the whole list, not just the selection. The empty text then counts as no
            // filter at the next TabelleAufbauen, which also fills the list again.
            static_cast<QComboBox *>(o)->clear();
            return true;
        }
    }
    if (o == grdKurse && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
            key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            m_navigiert = true;
    }
    if (o == grdKurse->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            m_navigiert = false;
            const QModelIndex i = grdKurse->indexAt(me->position().toPoint());
            // The press is consumed, so the view does not handle it too. It toggles the cell under
            // the pointer and starts a drag; m_letzteZelle keeps the first small movement within
            // that cell from toggling it again.
            if (me->button() == Qt::LeftButton && TKursMatrixModel::istSchuelerZelle(i)) {
                grdKurse->setCurrentIndex(i);
                ZelleUmschalten(i.row(), i.column());
                m_letzteZelle = i;
                m_ziehen = true;
                return true;
            }
            if (me->button() == Qt::RightButton && i.isValid())
                grdKurse->setCurrentIndex(i);
            break;
        }
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(e);
            const QModelIndex i = grdKurse->indexAt(me->position().toPoint());
            if (!TKursMatrixModel::istSchuelerZelle(i))
                break;
            if (m_ziehen && (me->buttons() & Qt::LeftButton)) {
                // Each cell the pointer moves over once.
                if (i != m_letzteZelle) {
                    // Only the last cell is remembered, so going from one cell to the next and
                    // back toggles the first one again.
                    ZelleUmschalten(i.row(), i.column());
                    m_letzteZelle = i;
                }
            } else if (grdKurse->visualRect(i).right() <= grdKurse->viewport()->width()) {
                // Making a cell current scrolls it into view. A cell cut off at the right edge,
                // say ending at 805 in a viewport 800 wide, is skipped so that the grid does not
                // slide away under the pointer.
                grdKurse->setCurrentIndex(i);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_ziehen = false;
            m_navigiert = false;
            m_letzteZelle = QPersistentModelIndex();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrm_KurseZuweisenTab::done(int r)
{
    // Schließen, Escape and the window's close button all end up here through reject, so the
    // question about unsaved changes is asked in one place.
    fragenUndSpeichern(); // closing is never refused
    QDialog::done(r);
}

namespace {

std::unique_ptr<QWidget> kurseZuweisenErzeugen(TGruppenAktion &engine)
{
    auto dlg = std::make_unique<TFrm_KurseZuweisenTab>(TGruppenKontext::AusEngine(engine));
    dlg->setWindowState(Qt::WindowMaximized);
    // The data is loaded before the window is handed over, so it appears already filled. The
    // caller owns the dialog through the returned pointer.
    dlg->FormShow();
    return dlg;
}

} // namespace

TESSIL_GRUPPEN_DIALOG(gaKurseZuweisen, TFrm_KurseZuweisenTab, kurseZuweisenErzeugen, {});

} // namespace groups
