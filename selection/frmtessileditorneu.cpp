/*
 * Edits one remark text with the help of a phrase table: a phrase is taken over by double click or
 * by typing its short code and pressing Return, and placeholders for gender and name are replaced
 * in the text. The caller sets the public fields and then calls Vorbereiten(), which loads the
 * lists and fills the boxes. A change in a box leads to filtern(), which stores in m_gezeigt the
 * indexes into m_floskeln behind the table rows. While m_fuellen is set, box changes made by the
 * code trigger no filtering. done() writes the accepted text back through Text.
 */
#include "selection/frmtessileditorneu.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "core/util/registry.h"
#include "ui/msgdialog.h"

using namespace selection;

namespace {

// Column numbers of the phrase table. The header labels in the constructor and the array werte in
// filtern() follow the same order, so all three change together; spAnzahl is the column count and
// stays last.
enum Spalte { spGruppe, spKuerzel, spFach, spJahrgang, spText, spNiveau, spAnzahl };

// Red sits in the lowest byte, the reverse of the usual RGB notation: 0xFF8000 gives red 0, green
// 128 and blue 255.
QColor farbeAusBgr(int bgr)
{
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

} // namespace

TFrm_TessilEditorNeu::TFrm_TessilEditorNeu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_TessilEditorNeu"));
    resize(820, 640);
    auto *lay = new QVBoxLayout(this);

    auto *oben = new QHBoxLayout;
    oben->addWidget(new QLabel(QStringLiteral(" Bei jedem"), this));
    edtHaeufigkeit = new QLineEdit(this);
    edtHaeufigkeit->setObjectName(QStringLiteral("edtHaeufigkeit"));
    // Admits up to four digits and also an empty field, which haeufigkeit() turns into 0.
    edtHaeufigkeit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    edtHaeufigkeit->setMaximumWidth(48);
    oben->addWidget(edtHaeufigkeit);
    oben->addWidget(new QLabel(
        QStringLiteral(". Platzhalter soll der Name eingetragen werden, sonst \"sie\" bzw. \"er\"."), this));
    oben->addStretch();
    btnErsetzen = new QPushButton(QStringLiteral("Platzhalter ersetzen"), this);
    oben->addWidget(btnErsetzen);
    lay->addLayout(oben);

    splitter = new QSplitter(Qt::Vertical, this);
    auto *textTeil = new QWidget(splitter);
    auto *textLay = new QVBoxLayout(textTeil);
    textLay->setContentsMargins(0, 0, 0, 0);
    lblHinweis = new QLabel(QStringLiteral("Zeilenumbrüche mit \"Shift-Return\" eingeben"), textTeil);
    textLay->addWidget(lblHinweis);
    memText = new QPlainTextEdit(textTeil);
    memText->setObjectName(QStringLiteral("memText"));
    // Key presses go to the edit itself, so the filter is installed here and not on the viewport.
    memText->installEventFilter(this);
    textLay->addWidget(memText);
    lblZaehler = new QLabel(textTeil);
    textLay->addWidget(lblZaehler);

    grpFloskeln = new QGroupBox(QStringLiteral("Floskeln (durch Doppelklick in Text übernehmen)"), splitter);
    auto *fLay = new QGridLayout(grpFloskeln);
    cbGruppe = new QComboBox(grpFloskeln);
    cbFach = new QComboBox(grpFloskeln);
    cbNiveau = new QComboBox(grpFloskeln);
    cbJahrgang = new QComboBox(grpFloskeln);
    lblFach = new QLabel(QStringLiteral("Fach"), grpFloskeln);
    fLay->addWidget(new QLabel(QStringLiteral("Floskel-Gruppe"), grpFloskeln), 0, 0);
    fLay->addWidget(cbGruppe, 1, 0);
    fLay->addWidget(lblFach, 0, 1);
    fLay->addWidget(cbFach, 1, 1);
    fLay->addWidget(new QLabel(QStringLiteral("Niveau"), grpFloskeln), 0, 2);
    fLay->addWidget(cbNiveau, 1, 2);
    fLay->addWidget(new QLabel(QStringLiteral("Jahrgang"), grpFloskeln), 0, 3);
    fLay->addWidget(cbJahrgang, 1, 3);
    for (QComboBox *cb : {cbNiveau, cbJahrgang})
        cb->setMinimumContentsLength(5);
    fLay->setColumnStretch(0, 3);
    fLay->setColumnStretch(1, 2);
    fLay->setColumnStretch(2, 1);
    fLay->setColumnStretch(3, 1);
    grdFloskeln = new QTableWidget(0, spAnzahl, grpFloskeln);
    grdFloskeln->setHorizontalHeaderLabels({QStringLiteral("Gruppe"), QStringLiteral("Kürzel"),
                                            QStringLiteral("Fach"), QStringLiteral("Jahrg."),
                                            QStringLiteral("Floskeltext"), QStringLiteral("Niveau")});
    grdFloskeln->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFloskeln->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFloskeln->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFloskeln->verticalHeader()->hide();
    grdFloskeln->horizontalHeader()->setSectionResizeMode(spText, QHeaderView::Stretch);
    fLay->addWidget(grdFloskeln, 2, 0, 1, 4);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    lay->addWidget(splitter, 1);

    auto *unten = new QHBoxLayout;
    chkAuto = new QCheckBox(QStringLiteral("Tastatureingabe automatisch auf Floskeln überprüfen"), this);
    chkAuto->setChecked(true);
    unten->addWidget(chkAuto);
    unten->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Buttons in a QDialog are auto-default; left that way, Return in the frequency field could
    // press one of these two and close the dialog.
    btnOK->setAutoDefault(false);
    btnAbbrechen->setAutoDefault(false);
    unten->addWidget(btnOK);
    unten->addWidget(btnAbbrechen);
    lay->addLayout(unten);

    connect(btnErsetzen, &QPushButton::clicked, this, &TFrm_TessilEditorNeu::PlatzhalterErsetzen);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(memText, &QPlainTextEdit::textChanged, this, &TFrm_TessilEditorNeu::ZaehlerAktualisieren);
    connect(grdFloskeln, &QTableWidget::cellDoubleClicked, this,
            [this](int zeile, int) { FloskelUebernehmen(zeile); });
    // Filling a box or setting its index in code emits this signal too; m_fuellen keeps that from
    // filtering against half-filled boxes.
    connect(cbGruppe, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fuellen)
            gruppeGewechselt();
    });
    for (QComboBox *cb : {cbFach, cbNiveau, cbJahrgang})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_fuellen)
                filtern();
        });
}

TFrm_TessilEditorNeu::~TFrm_TessilEditorNeu() = default;

// Call this after setting the public fields and before showing the dialog. The order inside
// matters: the group selection decides the layout, the layout decides whether the subject box is
// visible, and filtern() at the end depends on both.
void TFrm_TessilEditorNeu::Vorbereiten()
{
    m_fuellen = true;
    FloskelObergruppe = FloskelObergruppe.toUpper();
    edtHaeufigkeit->setText(
        util::RegReadCurrentString(QString::fromLatin1(REG_NAME_HAEUFIGKEIT), QStringLiteral("3")));
    if (FontSize > 0) {
        QFont f = memText->font();
        f.setPointSize(FontSize);
        memText->setFont(f);
    }
    // Text already in the editor wins, so a repeated call does not overwrite input. done() writes
    // through the same pointer, so the string must live until the dialog is closed.
    if (Text && memText->toPlainText().isEmpty())
        setzeText(*Text);

    m_floskeln = FloskelnLesen(DatenquelleFloskeln);

    cbJahrgang->clear();
    cbJahrgang->addItems(JahrgangsFilter(JahrgaengeLesen(DatenquelleJahrgaenge), IstGrundschule));

    m_gruppen = GruppenFuerObergruppe(FloskelGruppenLesen(DatenquelleFloskelGruppe), FloskelObergruppe);
    cbGruppe->clear();
    cbGruppe->addItem(QStringLiteral("<Kein Filter>"), QStringLiteral("<>"));
    for (const TFloskelGruppe &g : m_gruppen)
        cbGruppe->addItem(g.Kuerzel + QStringLiteral(": ") + g.Bezeichnung, g.Kuerzel);
    // Entry 0 is "<Kein Filter>", so the box runs one ahead of m_gruppen: group 2 is entry 3.
    // hauptgruppeDerAuswahl() subtracts the one again.
    cbGruppe->setCurrentIndex(StartGruppe(m_gruppen, FloskelObergruppe) + 1);

    cbFach->clear();
    cbFach->setEnabled(true);
    if (FloskelObergruppe == QLatin1String("FACH") || FloskelObergruppe == QStringLiteral("FÖRD")) {
        cbFach->addItem(QString(), QString());
        const QList<TFachZeile> faecher = FaecherLesen(DatenquelleFaecher);
        for (const TFachZeile &f : faecher)
            cbFach->addItem(f.FachKrz + QStringLiteral(" – ") + f.Bezeichnung, f.FachKrz);
        if (!Fach.isEmpty()) {
            // The empty entry at the top shifts the subjects by one, so a hit at i = 4 belongs to
            // faecher[3]. A given subject locks the box even if it is not in the list; the empty
            // entry is then selected. MaxZeichen is replaced only when the subject has a known
            // limit of its own.
            const int i = cbFach->findData(Fach);
            cbFach->setCurrentIndex(std::max(i, 0));
            cbFach->setEnabled(false);
            if (i > 0 && faecher[i - 1].MaxBemBekannt)
                MaxZeichen = faecher[i - 1].MaxBemZeichen;
        }
    }
    cbNiveau->clear();
    cbNiveau->addItem(QString());
    const QString jg = GrundschulJahrgang(Jahrgang, IstGrundschule);
    // A year missing from the list leaves the box on its first entry.
    if (!jg.isEmpty() && cbJahrgang->findText(jg) >= 0)
        cbJahrgang->setCurrentIndex(cbJahrgang->findText(jg));
    layoutAnwenden(hauptgruppeDerAuswahl());

    // A locked text can only be read: the phrase area and OK disappear, and the read-only state
    // also stops the key handling in eventFilter().
    if (Gesperrt) {
        memText->setReadOnly(true);
        grpFloskeln->hide();
        chkAuto->setChecked(false);
        chkAuto->hide();
        lblHinweis->hide();
        resize(width(), height() / 2);
        btnOK->hide();
        btnAbbrechen->setText(QStringLiteral("Schließen"));
    }
    // Makes the next filtern() rebuild the Niveau box, which so far holds just its empty entry.
    m_erstesFiltern = true;
    m_fuellen = false;
    // The text was set before MaxZeichen was final, so the counter is worked out again.
    ZaehlerAktualisieren();
    // isVisibleTo() also answers before the dialog is on screen, when isVisible() would still be
    // false.
    if (grpFloskeln->isVisibleTo(this))
        filtern();
}

QString TFrm_TessilEditorNeu::Ergebnis() const
{
    return memText->toPlainText();
}

void TFrm_TessilEditorNeu::setzeText(const QString &text)
{
    QString t = text;
    // Line ends are reduced to "\n" before the text goes into the editor, whose toPlainText() also
    // returns "\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memText->setPlainText(t);
    // phrases taken over go behind what is there
    memText->moveCursor(QTextCursor::End);
}

QString TFrm_TessilEditorNeu::hauptgruppeDerAuswahl() const
{
    const int i = cbGruppe->currentIndex() - 1;
    if (i >= 0 && i < m_gruppen.size())
        return m_gruppen[i].Hauptgruppe;
    return QString(); // "<Kein Filter>"
}

// Has to run before filtern(), which applies the subject filter only if the subject box is
// visible.
void TFrm_TessilEditorNeu::layoutAnwenden(const QString &hauptgruppe)
{
    const TGruppenLayout l = LayoutFuerHauptgruppe(hauptgruppe);
    cbFach->setVisible(l.FachAuswahl && cbFach->count() > 0);
    lblFach->setVisible(cbFach->isVisibleTo(this));
    grdFloskeln->setColumnHidden(spFach, !l.SpalteFach);
    grdFloskeln->setColumnHidden(spJahrgang, !l.SpalteJahrgang);
    grdFloskeln->setColumnHidden(spNiveau, !l.SpalteNiveau);
}

// Resets the other boxes with their signals muted, so the table is filtered once at the end and
// not once per box. A subject locked by Vorbereiten() stays selected.
void TFrm_TessilEditorNeu::gruppeGewechselt()
{
    m_fuellen = true;
    cbNiveau->setCurrentIndex(0);
    cbJahrgang->setCurrentIndex(0);
    if (cbFach->isEnabled())
        cbFach->setCurrentIndex(0);
    m_fuellen = false;
    layoutAnwenden(hauptgruppeDerAuswahl());
    filtern();
}

void TFrm_TessilEditorNeu::filtern()
{
    TFloskelFilter filter;
    const QString schluessel = cbGruppe->currentData().toString();
    // "No filter" still means the groups in m_gruppen, not every phrase that was loaded.
    if (schluessel == QLatin1String("<>") || schluessel.isEmpty())
        for (const TFloskelGruppe &g : m_gruppen)
            filter.Gruppen << g.Kuerzel;
    else
        filter.Gruppen << schluessel;
    filter.FachFilter = cbFach->isVisibleTo(this);
    filter.Fach = cbFach->currentData().toString();
    filter.Jahrgang = cbJahrgang->currentText();
    filter.Niveau = cbNiveau->currentText();
    // Row z of the table shows m_floskeln[m_gezeigt[z]], and FloskelUebernehmen() relies on it.
    // Sorting the table or reloading m_floskeln without filtering again would insert the wrong
    // phrase.
    m_gezeigt = FloskelnFiltern(m_floskeln, filter);

    // The levels on offer come from the first result after Vorbereiten(), when no level is
    // selected yet. Later filtering leaves the list alone; rebuilding it each time would clear the
    // user's choice.
    if (m_erstesFiltern) {
        m_erstesFiltern = false;
        m_fuellen = true;
        cbNiveau->clear();
        cbNiveau->addItem(QString());
        cbNiveau->addItems(NiveausFuerFach(m_floskeln, m_gezeigt, Fach));
        m_fuellen = false;
    }

    grdFloskeln->setUpdatesEnabled(false);
    grdFloskeln->setRowCount(int(m_gezeigt.size()));
    for (int z = 0; z < m_gezeigt.size(); ++z) {
        const TFloskel &f = m_floskeln[m_gezeigt[z]];
        // Line breaks are flattened for display only: "a\r\nb" appears as "a b", while taking the
        // phrase over uses the unchanged text from m_floskeln.
        const QString werte[spAnzahl] = {f.Floskelgruppe,
                                         f.Kuerzel,
                                         f.Floskelfach,
                                         f.Floskeljahrgang,
                                         QString(f.Floskeltext).replace(u'\n', u' ').remove(u'\r'),
                                         f.Floskelniveau};
        for (int s = 0; s < spAnzahl; ++s) {
            auto *item = new QTableWidgetItem(werte[s]);
            // 0 means no colour, so the cell keeps its normal background.
            if (s == spGruppe && f.Farbe != 0)
                item->setBackground(farbeAusBgr(f.Farbe));
            grdFloskeln->setItem(z, s, item);
        }
    }
    grdFloskeln->resizeColumnToContents(spGruppe);
    grdFloskeln->resizeColumnToContents(spKuerzel);
    grdFloskeln->setUpdatesEnabled(true);
}

// Does nothing without a student name, a usable gender key or an "&" in the text. The early return
// also spares the caret and the undo history, as setPlainText resets both.
void TFrm_TessilEditorNeu::geschlechtErsetzen()
{
    const int schluessel = GeschlechtSchluessel(SchuelerGeschlecht);
    const QString text = memText->toPlainText();
    if (SchuelerName.isEmpty() || schluessel <= 0 || !text.contains(u'&'))
        return;
    memText->setPlainText(GeschlechtPlatzhalterErsetzen(text, schluessel));
    memText->moveCursor(QTextCursor::End);
}

// An empty or non-numeric field counts as 0, for which PlatzhalterErsetzen() leaves the text
// alone. The check is needed despite the validator, because setText() with the stored value
// bypasses it.
int TFrm_TessilEditorNeu::haeufigkeit() const
{
    bool ok = false;
    const int n = edtHaeufigkeit->text().toInt(&ok);
    return ok ? n : 0;
}

void TFrm_TessilEditorNeu::PlatzhalterErsetzen()
{
    const int n = haeufigkeit();
    if (n <= 0)
        return;
    memText->setPlainText(NamenPlatzhalterErsetzen(memText->toPlainText(), n, SchuelerVorName, SchuelerName,
                                                   GeschlechtSchluessel(SchuelerGeschlecht)));
    memText->moveCursor(QTextCursor::End);
}

// Passes the end of a selection as the insertion point and receives the new caret position in
// return.
void TFrm_TessilEditorNeu::FloskelUebernehmen(int zeile)
{
    if (Gesperrt || zeile < 0 || zeile >= m_gezeigt.size())
        return;
    const QTextCursor c = memText->textCursor();
    int caret = 0;
    const QString neu =
        FloskelEinfuegen(memText->toPlainText(), c.selectionEnd(),
                         FloskelEinfuegeText(m_floskeln[m_gezeigt[zeile]].Floskeltext), &caret);
    memText->setPlainText(neu);
    // The cursor is fetched anew because setPlainText moved it. If gender placeholders are
    // replaced afterwards, the caret ends up behind the whole text instead.
    QTextCursor n = memText->textCursor();
    n.setPosition(caret);
    memText->setTextCursor(n);
    if (!Gruppenweise)
        geschlechtErsetzen();
    ZaehlerAktualisieren();
}

// Looks up the short code in front of the caret in all loaded phrases, whatever the boxes filter.
// Returns true only if a phrase was inserted; an unknown code brings up a message and stays in the
// text.
bool TFrm_TessilEditorNeu::KuerzelErweitern()
{
    const int caret = memText->textCursor().position();
    const QString text = memText->toPlainText();
    const TKuerzel k = KuerzelVorCaret(text, caret);
    if (k.Anfang < 0)
        return false;
    const bool verbergen = memText->document()->blockCount() > 20;
    memText->setEnabled(false);
    if (verbergen)
        memText->hide();
    const int i = FloskelZuKuerzel(m_floskeln, k.Token);
    bool erweitert = false;
    if (i >= 0) {
        // k holds positions within text, so text must still be the copy that KuerzelVorCaret()
        // examined.
        memText->setPlainText(KuerzelErsetzen(text, k, m_floskeln[i].Floskeltext));
        erweitert = true;
    } else {
        ui::ErrorMessageBox(QStringLiteral("Floskel %1 nicht gefunden").arg(k.Token));
    }
    if (!Gruppenweise)
        geschlechtErsetzen();
    memText->setEnabled(true);
    memText->show();
    // Disabling the editor took the keyboard focus away; without this line the user could not go
    // on typing.
    memText->setFocus();
    ZaehlerAktualisieren();
    if (erweitert)
        memText->moveCursor(QTextCursor::End);
    else {
        QTextCursor c = memText->textCursor();
        // Replacing gender placeholders may have shortened the text, so the old position is
        // limited to the new length; setting a position beyond the end would fail.
        c.setPosition(std::min(caret, int(memText->toPlainText().size())));
        memText->setTextCursor(c);
    }
    return erweitert;
}

// Runs on each text change through the textChanged signal. Going over MaxZeichen only turns the
// counter bold and red; the text is not cut.
void TFrm_TessilEditorNeu::ZaehlerAktualisieren()
{
    const int n = ZeichenAnzahl(memText->toPlainText());
    lblZaehler->setText(ZaehlerText(n, MaxZeichen));
    const bool rot = ZaehlerUeberschritten(n, MaxZeichen);
    QFont f = lblZaehler->font();
    f.setBold(rot);
    lblZaehler->setFont(f);
    lblZaehler->setStyleSheet(rot ? QStringLiteral("color: red;") : QString());
}

bool TFrm_TessilEditorNeu::eventFilter(QObject *o, QEvent *e)
{
    if (o == memText && e->type() == QEvent::KeyPress && !memText->isReadOnly()) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ShiftModifier) {
                // a plain line break, not the editor's line separator
                memText->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // The result is ignored and the key is not consumed, so the editor still handles
            // Return after the expansion. At position 0 there is nothing in front of the caret to
            // look up.
            if (chkAuto->isChecked() && memText->textCursor().position() > 0)
                KuerzelErweitern();
        }
    }
    return QDialog::eventFilter(o, e);
}

// Placeholders are replaced and Text is written only on OK for a single, unlocked text. With
// Gruppenweise the placeholders stay in and the text is available through Ergebnis().
void TFrm_TessilEditorNeu::done(int r)
{
    if (r == QDialog::Accepted && !Gruppenweise && !Gesperrt) {
        geschlechtErsetzen();
        PlatzhalterErsetzen();
        if (Text)
            *Text = memText->toPlainText();
    }
    // Saved on Cancel as well; Vorbereiten() reads it back the next time and falls back to "3"
    // when nothing is stored.
    util::RegWriteCurrentString(QString::fromLatin1(REG_NAME_HAEUFIGKEIT), edtHaeufigkeit->text());
    QDialog::done(r);
}
