/*
 * Builds modal option dialogs whose choices the caller reads through getters once the dialog has
 * closed. Each constructor lays out its inputs in code and appends a shared button row last; where
 * a choice is compulsory, the confirming button stays disabled until it is made. Column names and
 * database IDs travel as item data beside the visible text, so captions can change without
 * touching what the getters return for them. Two dialogs read from the database: one fills a combo
 * box while it is constructed, the other runs its query on first show, so its connection, SQL and
 * field names must be set before that.
 */
#include "groups/dialoge/optionsdialoge.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>
#include <functional>

#include "core/db/connection.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace groups {

namespace {

// "OK" and "Abbrechen" (or only the confirming button) below a dialog's inputs.
QPushButton *knoepfe(QDialog *dlg, QVBoxLayout *lay, const QString &ok, bool abbrechen)
{
    // The button roles do the wiring: AcceptRole makes the box emit accepted, RejectRole rejected,
    // and the two connections below turn these into the dialog's result. The confirming button is
    // returned so that a constructor can disable it until the input is complete.
    auto *box = new QDialogButtonBox(dlg);
    QPushButton *btnOk = box->addButton(ok, QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOK"));
    // As the default button it also answers Enter. While it is disabled, Enter does not confirm,
    // so the callers' checks cannot be bypassed by keyboard.
    btnOk->setDefault(true);
    // Without this button the dialog can still be left by Escape or the close box; both end in
    // reject.
    if (abbrechen)
        box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("btnAbbrechen"));
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    lay->addWidget(box);
    return btnOk;
}

// Radio buttons with the same parent widget exclude each other, so the buttons of one question
// must all get the same group box as `parent`. They appear in the order of the calls.
QRadioButton *radio(const QString &text, const char *name, QWidget *parent, QVBoxLayout *lay)
{
    auto *rb = new QRadioButton(text, parent);
    rb->setObjectName(QString::fromLatin1(name));
    lay->addWidget(rb);
    return rb;
}

// Shared by the dialogs whose options depend on these two school forms, so that both draw the line
// in the same place.
bool bkOderSb(TSchulForm sf)
{
    return sf == sfBK || sf == sfSB;
}

} // namespace

// ---------------------------------------------------------------- grades to fetch

TFrm_NotenHolOptionen::TFrm_NotenHolOptionen(TSchulForm sf, QWidget *parent) : QDialog(parent), m_sf(sf)
{
    setObjectName(QStringLiteral("Frm_NotenHolOptionen"));
    setWindowTitle(QStringLiteral("Fächer/Leistungsdaten holen"));
    auto *lay = new QVBoxLayout(this);
    auto *gruppe = new QGroupBox(QStringLiteral("Zu holende Noten sind"), this);
    auto *gl = new QVBoxLayout(gruppe);
    rbVornoten = radio(QStringLiteral("Vornoten"), "rbVornoten", gruppe, gl);
    rbKlausurnoten = radio(QStringLiteral("Klausurnoten"), "rbKlausurnoten", gruppe, gl);
    rbAbschlussnoten = radio(QStringLiteral("Abschlussnoten"), "rbAbschlussnoten", gruppe, gl);
    rbNurFaecher = radio(QStringLiteral("Noten ignorieren, nur Fächer holen"), "rbNurFaecher", gruppe, gl);
    lay->addWidget(gruppe);
    chbxLoeschen = new QCheckBox(QStringLiteral("Vorhandene Daten löschen"), this);
    chbxLoeschen->setObjectName(QStringLiteral("chbxLoeschen"));
    lay->addWidget(chbxLoeschen);
    // no "Abbrechen": the close box cancels
    btnOK = knoepfe(this, lay, QStringLiteral("OK"), false);
    // No button is preselected, so OK waits for the first choice. The handler listens to clicked,
    // which only a user action or click() emits; code that calls setChecked on a radio button has
    // to enable OK itself.
    btnOK->setEnabled(false);
    for (QRadioButton *rb : {rbVornoten, rbKlausurnoten, rbAbschlussnoten, rbNurFaecher})
        connect(rb, &QRadioButton::clicked, btnOK, [this] { btnOK->setEnabled(true); });
    rbNurFaecher->setVisible(!bkOderSb(m_sf));
}

QChar TFrm_NotenHolOptionen::DieNotenart() const
{
    // The buttons exclude each other, so the order of the tests does not matter. Visibility is not
    // consulted: a button that was checked and then hidden still determines the letter.
    if (rbVornoten->isChecked())
        return QLatin1Char('V');
    if (rbKlausurnoten->isChecked())
        return QLatin1Char('K');
    if (rbAbschlussnoten->isChecked())
        return QLatin1Char('A');
    if (rbNurFaecher->isChecked())
        return QLatin1Char('F');
    return QChar();
}

bool TFrm_NotenHolOptionen::VorhandeneLoeschen() const
{
    return chbxLoeschen->isChecked();
}

void TFrm_NotenHolOptionen::setErlaubteNotenarten(const QString &arten)
{
    // With "VK" the first two buttons stay and "Abschlussnoten" disappears. An "F" in `arten` has
    // no effect, because the subjects-only button depends on the school form alone. Call this
    // before the user chooses, since hiding a button neither unchecks it nor disables OK again.
    rbVornoten->setVisible(arten.contains(QLatin1Char('V')));
    rbKlausurnoten->setVisible(arten.contains(QLatin1Char('K')));
    rbAbschlussnoten->setVisible(arten.contains(QLatin1Char('A')));
    rbNurFaecher->setVisible(!bkOderSb(m_sf));
}

// ---------------------------------------------------------------- branch D01

TFrm_GliederungDHolOptionen::TFrm_GliederungDHolOptionen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_GliederungDHolOptionen"));
    auto *lay = new QVBoxLayout(this);
    auto *gruppe = new QGroupBox(QStringLiteral("Woher sollen die Daten geholt werden?"), this);
    auto *gl = new QVBoxLayout(gruppe);
    rbAktuell = radio(QStringLiteral("Aktuelles Halbjahr"), "rbAktuell", gruppe, gl);
    rbAbitur = radio(QStringLiteral("Abiturdaten"), "rbAbitur", gruppe, gl);
    lay->addWidget(gruppe);
    btnOK = knoepfe(this, lay, QStringLiteral("OK"), true);
    // Neither source is preset; the user has to name one before OK can be pressed.
    btnOK->setEnabled(false);
    for (QRadioButton *rb : {rbAktuell, rbAbitur})
        connect(rb, &QRadioButton::clicked, btnOK, [this] { btnOK->setEnabled(true); });
}

int TFrm_GliederungDHolOptionen::HolOption() const
{
    // Three states in one expression: 1 for the Abitur data, 0 for the current half-year, -1 while
    // nothing is chosen. Test for -1 explicitly, as 0 is a valid choice.
    return rbAbitur->isChecked() ? 1 : rbAktuell->isChecked() ? 0 : -1;
}

int GliederungDHolOptionWaehlen(QWidget *parent)
{
    // The dialog lives on the stack, so its option must be read before the function returns. After
    // OK the result is 0 or 1, because OK is only enabled by a choice; every other way out gives
    // -1.
    TFrm_GliederungDHolOptionen dlg(parent);
    return ui::execModal(&dlg) == QDialog::Accepted ? dlg.HolOption() : -1;
}

// ---------------------------------------------------------------- concluded subjects

QString MindestNoteEinstellung()
{
    // The global settings object may be null; the result is then an empty string, which the dialog
    // below treats as "no preset".
    return TessilSettings ? TessilSettings->FMindestNoteAbgeschlFach.trimmed() : QString();
}

TFrm_ABGeschlFaecherOptionen::TFrm_ABGeschlFaecherOptionen(TSchulForm sf, const QString &mindestNote,
                                                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_ABGeschlFaecherOptionen"));
    setWindowTitle(QStringLiteral("Optionen für \"Abgeschlossene Fächer holen\""));
    auto *lay = new QVBoxLayout(this);
    lblMeldung = new QLabel(this);
    lblMeldung->setObjectName(QStringLiteral("lblMeldung"));
    lblMeldung->setWordWrap(true);
    lay->addWidget(lblMeldung);
    chbxFachBem = new QCheckBox(QStringLiteral("Auch Fachbezogene Bemerkungen übernehmen"), this);
    chbxNurGliederung = new QCheckBox(QStringLiteral("Nur Fächer der aktuellen Gliederung übernehmen"), this);
    // Restricting to the current Gliederung is the preset; the user has to uncheck it to get the
    // others as well.
    chbxNurGliederung->setChecked(true);
    chbxNurFachklasse = new QCheckBox(QStringLiteral("Nur Fächer der aktuellen FachKlasse übernehmen"), this);
    chbxFachBem->setObjectName(QStringLiteral("chbxFachBem"));
    chbxNurGliederung->setObjectName(QStringLiteral("chbxNurGliederung"));
    chbxNurFachklasse->setObjectName(QStringLiteral("chbxNurFachklasse"));
    for (QCheckBox *c : {chbxFachBem, chbxNurGliederung, chbxNurFachklasse})
        lay->addWidget(c);
    // the subject class only at the vocational school forms
    chbxNurFachklasse->setVisible(bkOderSb(sf));
    // The state is set along with the visibility: where the box is hidden it is unchecked, so
    // NurAktuelleFachKlasseUebernehmen returns false there and no invisible restriction applies.
    chbxNurFachklasse->setChecked(bkOderSb(sf));
    auto *zeile = new QHBoxLayout;
    zeile->addWidget(new QLabel(QStringLiteral("Nur Fächer mit Note"), this));
    cbxGrenzNote = new QComboBox(this);
    cbxGrenzNote->setObjectName(QStringLiteral("cbxGrenzNote"));
    cbxGrenzNote->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    // The fallback comes first and is only replaced by a setting that matches an entry. " 2 " is
    // trimmed, found at index 1 and selected; "7" or "2+" gives -1 and leaves "3" in place.
    cbxGrenzNote->setCurrentText(QStringLiteral("3"));
    const int i = cbxGrenzNote->findText(mindestNote.trimmed());
    if (!mindestNote.trimmed().isEmpty() && i >= 0)
        cbxGrenzNote->setCurrentIndex(i);
    zeile->addWidget(cbxGrenzNote);
    zeile->addWidget(new QLabel(QStringLiteral("oder besser holen"), this));
    zeile->addStretch();
    lay->addLayout(zeile);
    knoepfe(this, lay, QStringLiteral("OK"), true);
}

void TFrm_ABGeschlFaecherOptionen::setMessageText(const QString &text)
{
    lblMeldung->setText(text);
}

bool TFrm_ABGeschlFaecherOptionen::FachBemerkungenUebernehmen() const
{
    return chbxFachBem->isChecked();
}

bool TFrm_ABGeschlFaecherOptionen::NurAktuelleGliederungUebernehmen() const
{
    return chbxNurGliederung->isChecked();
}

bool TFrm_ABGeschlFaecherOptionen::NurAktuelleFachKlasseUebernehmen() const
{
    return chbxNurFachklasse->isChecked();
}

QString TFrm_ABGeschlFaecherOptionen::GrenzNote() const
{
    return cbxGrenzNote->currentText();
}

// ---------------------------------------------------------------- final grades from partial grades

QList<QPair<QString, QString>> AbschlussNotenarten(const QString &tabellenname, int jahrgang)
{
    using P = QPair<QString, QString>;
    // Table names are compared without regard to case. The second half of each pair is the column
    // name that Notenfeld later returns, so it must match the table's schema exactly; the first
    // half is only display text.
    if (tabellenname.compare(QLatin1String("SchuelerBKFaecher"), Qt::CaseInsensitive) == 0)
        return {P(QStringLiteral("Vornote"), QStringLiteral("Vornote")),
                P(QStringLiteral("Schriftliche Note"), QStringLiteral("NoteSchriftlich")),
                P(QStringLiteral("mündliche Note"), QStringLiteral("NoteMuendlich")),
                P(QStringLiteral("Abschluss-Note (allgemein-bildend)"), QStringLiteral("NoteAbschluss")),
                P(QStringLiteral("Abschluss-Note (Berufs-bezogen)"), QStringLiteral("NoteAbschlussBA"))};
    if (tabellenname.compare(QLatin1String("SchuelerZP10"), Qt::CaseInsensitive) == 0) {
        // Built step by step so that the display order holds for both cases. Year 10 gets four
        // kinds: Vornote, written, oral and final grade. Any other year, such as 9, gets only the
        // written and the final grade.
        QList<P> l;
        if (jahrgang == 10)
            l << P(QStringLiteral("Vornote"), QStringLiteral("Vornote"));
        l << P(QStringLiteral("Schriftliche Note"), QStringLiteral("NoteSchriftlich"));
        if (jahrgang == 10)
            l << P(QStringLiteral("mündliche Note"), QStringLiteral("NoteMuendlich"));
        l << P(QStringLiteral("Abschluss-Note"), QStringLiteral("NoteAbschluss"));
        return l;
    }
    if (tabellenname.compare(QLatin1String("SchuelerAbiFaecher"), Qt::CaseInsensitive) == 0)
        return {P(QStringLiteral("Schriftliche Note"), QStringLiteral("AbiPruefErgebnis")),
                P(QStringLiteral("mündliche Note"), QStringLiteral("MdlPruefErgebnis"))};
    // An unknown table offers no kinds. The dialog below then has only its blank entry, and its
    // button cannot be enabled.
    return {};
}

TFrmBKAbschlussNotenAusTeilleistungen::TFrmBKAbschlussNotenAusTeilleistungen(db::Connection *c,
                                                                             const QString &tabellenname,
                                                                             int jahrgang, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBKAbschlussNotenAusTeilleistungen"));
    setWindowTitle(QStringLiteral("Abschlussnoten aus Teilleistungen ermitteln"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Notenart"), this));
    cbxNotenart = new QComboBox(this);
    cbxNotenart->setObjectName(QStringLiteral("cbxNotenart"));
    // The blank first entry keeps a grade kind from being preselected. Its invalid QVariant reads
    // back as an empty string, which freigeben takes as "not chosen".
    cbxNotenart->addItem(QString(), QVariant());
    for (const auto &[text, feld] : AbschlussNotenarten(tabellenname, jahrgang))
        cbxNotenart->addItem(text, feld);
    lay->addWidget(cbxNotenart);
    lay->addWidget(new QLabel(QStringLiteral("Zugehörige Teilleistung"), this));
    cbxTeilleistung = new QComboBox(this);
    cbxTeilleistung->setObjectName(QStringLiteral("cbxTeilleistung"));
    // Same scheme as above: the blank entry's data converts to 0, so a real entry needs an ID
    // above 0 to count as chosen.
    cbxTeilleistung->addItem(QString(), QVariant());
    db::ResultSet rs;
    // A null connection or a failed query is not reported here; the list just keeps its blank
    // entry and the button stays disabled. The row positions follow the select list: 0 is the ID
    // kept as data, 1 the text shown.
    if (c &&
        c->select(QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen order by Sortierung"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            cbxTeilleistung->addItem(r.at(1).toString(), r.at(0));
    lay->addWidget(cbxTeilleistung);
    chbxUeberschreiben = new QCheckBox(QStringLiteral("Vorhandene Noten überschreiben"), this);
    chbxUeberschreiben->setObjectName(QStringLiteral("chbxUeberschreiben"));
    lay->addWidget(chbxUeberschreiben);
    btnOK = knoepfe(this, lay, QStringLiteral("Noten holen"), true);
    setMinimumWidth(360); // the caption is longer than the inputs
    // Connected only after both lists are filled and btnOK exists. Adding the first entry already
    // changes a combo box's current index, so an earlier connection would run freigeben on a
    // button pointer not yet set.
    connect(cbxNotenart, &QComboBox::currentIndexChanged, this, [this] { freigeben(); });
    connect(cbxTeilleistung, &QComboBox::currentIndexChanged, this, [this] { freigeben(); });
    // The filling above ran without the connections, so the initial state has to be set once by
    // hand. With both lists on their blank entry this disables the button.
    freigeben();
}

void TFrmBKAbschlussNotenAusTeilleistungen::freigeben()
{
    // Both halves are required: a target column and a Teilleistung. Going back to a blank entry in
    // either list disables the button again.
    btnOK->setEnabled(!Notenfeld().isEmpty() && TeilleistungID() > 0);
}

QString TFrmBKAbschlussNotenAusTeilleistungen::Notenfeld() const
{
    return cbxNotenart->currentData().toString();
}

qint64 TFrmBKAbschlussNotenAusTeilleistungen::TeilleistungID() const
{
    return cbxTeilleistung->currentData().toLongLong();
}

bool TFrmBKAbschlussNotenAusTeilleistungen::UeberSchreiben() const
{
    return chbxUeberschreiben->isChecked();
}

// ---------------------------------------------------------------- remark kind

TFrm_FaecherOhneNotenOptionen::TFrm_FaecherOhneNotenOptionen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_FaecherOhneNotenOptionen"));
    setWindowTitle(QStringLiteral("Fächer ohne Noten suchen"));
    auto *lay = new QVBoxLayout(this);
    chbxNurZeugnisrelevant = new QCheckBox(QStringLiteral("Nur Zeugnis-relevante Fächer prüfen"), this);
    chbxNurZeugnisrelevant->setObjectName(QStringLiteral("chbxNurZeugnisrelevant"));
    lay->addWidget(chbxNurZeugnisrelevant);
    knoepfe(this, lay, QStringLiteral("OK"), true);
}

bool TFrm_FaecherOhneNotenOptionen::NurZeugnisrelevant() const
{
    return chbxNurZeugnisrelevant->isChecked();
}

TFrm_Bemerkungsart::TFrm_Bemerkungsart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_Bemerkungsart"));
    setWindowTitle(QStringLiteral("Bemerkungs-Art auswählen"));
    auto *lay = new QVBoxLayout(this);
    auto *gruppe = new QGroupBox(QStringLiteral("Bemerkungs-Art"), this);
    auto *gl = new QVBoxLayout(gruppe);
    // The group assigns the numbers and ensures that only one button is checked; the group box
    // only provides the frame.
    rgArt = new QButtonGroup(this);
    const QStringList arten{QStringLiteral("Zeugnis-Bemerkung"),
                            QStringLiteral("Arbeits- und Sozialverhalten"),
                            QStringLiteral("Außerunterrichtliches Engagement an der Schule"),
                            QStringLiteral("Bemerkung zum Förderschwerpunkt"),
                            QStringLiteral("Bemerkung zur Versetzung"),
                            QStringLiteral("Allgemeine Lernentwicklung")};
    for (int i = 0; i < arten.size(); ++i) {
        auto *rb = new QRadioButton(arten.at(i), gruppe);
        // The ID is the position in `arten`, and BemerkungsArt returns it unchanged: "Bemerkung
        // zur Versetzung" is 4. Reordering or inserting texts therefore changes the meaning of the
        // number for the callers.
        rgArt->addButton(rb, i);
        gl->addWidget(rb);
    }
    // One button is checked from the start, and an exclusive group does not let the user uncheck
    // it, so checkedId does not fall back to -1.
    rgArt->button(0)->setChecked(true);
    lay->addWidget(gruppe);
    chbxErhalten = new QCheckBox(QStringLiteral("Vorhandene Bemerkungen sollen erhalten bleiben"), this);
    // Keeping the existing text is the preset, so replacing it takes a deliberate click.
    chbxErhalten->setChecked(true);
    chbxNeueZeile = new QCheckBox(QStringLiteral("Neue Bemerkung mit Zeilenumbruch erzeugen"), this);
    lay->addWidget(chbxErhalten);
    lay->addWidget(chbxNeueZeile);
    knoepfe(this, lay, QStringLiteral("OK"), true);
}

int TFrm_Bemerkungsart::BemerkungsArt() const
{
    return rgArt->checkedId();
}

bool TFrm_Bemerkungsart::InhaltErhalten() const
{
    return chbxErhalten->isChecked();
}

bool TFrm_Bemerkungsart::NeueZeile() const
{
    return chbxNeueZeile->isChecked();
}

// ---------------------------------------------------------------- check list

TFrmSelectFromCheckListbox::TFrmSelectFromCheckListbox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelectFromCheckListbox"));
    setWindowTitle(QStringLiteral("Auswählen"));
    auto *lay = new QVBoxLayout(this);
    auto *suche = new QHBoxLayout;
    suche->addWidget(new QLabel(QStringLiteral("Suchen"), this));
    edSuchen = new QLineEdit(this);
    edSuchen->setObjectName(QStringLiteral("edSuchen"));
    suche->addWidget(edSuchen);
    lay->addLayout(suche);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    // Selection and check marks are independent here. The selection only serves the search and the
    // context menu; the result methods look at the check marks alone.
    lstItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the list shows its own actions as the context menu, so adding an action to
    // lstItems is enough to extend it.
    lstItems->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto menue = [this](const QString &text, std::function<void()> tun) {
        auto *a = new QAction(text, lstItems);
        connect(a, &QAction::triggered, this, std::move(tun));
        lstItems->addAction(a);
    };
    menue(QStringLiteral("Alle Aktivieren"), [this] { AlleSetzen(true); });
    menue(QStringLiteral("Alle deAktivieren"), [this] { AlleSetzen(false); });
    menue(QStringLiteral("Ausgewählte Aktivieren"), [this] { AusgewaehlteSetzen(true); });
    menue(QStringLiteral("Ausgewählte deAktivieren"), [this] { AusgewaehlteSetzen(false); });
    lay->addWidget(lstItems, 1);
    knoepfe(this, lay, QStringLiteral("OK"), true);
    // textEdited reports only the user's typing. Code that fills the field with setText has to
    // call Suchen itself.
    connect(edSuchen, &QLineEdit::textEdited, this, &TFrmSelectFromCheckListbox::Suchen);
    resize(420, 460);
}

void TFrmSelectFromCheckListbox::AddItem(const QString &text)
{
    // Passing the list as parent appends the item and hands it over to the list, which deletes it.
    // ID 0 marks an entry without a database row; if checked, it appears as "0" in SelectedIDs.
    auto *item = new QListWidgetItem(text, lstItems);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, 0);
}

bool TFrmSelectFromCheckListbox::Fuellen(QString *fehler)
{
    // Set before the query, so a failed attempt is not repeated on show. A direct second call does
    // run again and appends its rows to those already there, since the list is not cleared.
    m_gefuellt = true;
    lstItems->setViewMode(QListView::ListMode);
    if (Columns > 1) {
        // several columns: the items flow top to bottom, then into the next column
        lstItems->setFlow(QListView::TopToBottom);
        lstItems->setWrapping(true);
        lstItems->setResizeMode(QListView::Adjust);
        // The cell width is the viewport's share per column less 4 pixels, so that the columns fit
        // side by side: 404 pixels and 2 columns give 198. With 4 columns the result would be 97,
        // and the minimum of 120 applies, so fewer columns fit. The branch is entered only above
        // 1, so the division cannot hit zero.
        lstItems->setGridSize(QSize(qMax(120, lstItems->viewport()->width() / Columns - 4), 20));
    }
    // Without a connection the list consists of what AddItem put in, and that counts as success.
    if (!Connection)
        return true;
    db::ResultSet rs;
    if (!Connection->select(m_sql, rs)) {
        if (fehler)
            *fehler = Connection->lastErrorText();
        return false;
    }
    // Field names are resolved to column positions once, ahead of the row loop. Blanks around a
    // name are allowed, as in "Kuerzel, Name". A negative position stands for a missing column and
    // yields empty text instead of an invalid access.
    QList<int> anzeige;
    for (const QString &f : DisplayFields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        anzeige << rs.indexOf(f.trimmed());
    const int id = rs.indexOf(IDField);
    for (const QVariantList &r : std::as_const(rs.rows)) {
        QString text;
        // A single field is shown as it is, without DisplayFormat.
        if (anzeige.size() == 1) {
            text = anzeige.first() >= 0 ? r.at(anzeige.first()).toString() : QString();
        } else {
            // "%s" placeholders filled in list order
            text = DisplayFormat;
            for (int i : std::as_const(anzeige)) {
                // Each pass replaces the first placeholder still left: "%s (%s)" with the values
                // "Deutsch" and "D" becomes "Deutsch (%s)" and then "Deutsch (D)". Fields beyond
                // the last placeholder are dropped.
                const int pos = int(text.indexOf(QLatin1String("%s")));
                if (pos < 0)
                    break;
                text.replace(pos, 2, i >= 0 ? r.at(i).toString() : QString());
            }
        }
        AddItem(text);
        // AddItem has just appended the row at the end, so the last item is the right one to
        // receive the ID in place of its 0. Without a matching ID column it stays 0.
        lstItems->item(lstItems->count() - 1)->setData(Qt::UserRole, id >= 0 ? r.at(id).toInt() : 0);
    }
    return true;
}

void TFrmSelectFromCheckListbox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, and the flag keeps the rows from being added again.
    // The result is ignored here; a caller that wants the error message calls Fuellen with
    // `fehler` before showing the dialog.
    if (!m_gefuellt)
        Fuellen();
    edSuchen->setFocus();
}

void TFrmSelectFromCheckListbox::Suchen(const QString &text)
{
    // Every text starts with an empty prefix, so without this exit clearing the field would jump
    // to the first item. The last hit stays selected instead.
    if (text.isEmpty())
        return;
    lstItems->clearSelection();
    for (int i = 0; i < lstItems->count(); ++i)
        if (lstItems->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            // Only the first item beginning with the text is taken, regardless of case: "ma" finds
            // "Mathematik" but not "Informatik". Check marks are untouched, and without a hit
            // nothing remains selected.
            lstItems->item(i)->setSelected(true);
            // The flag contains neither Select nor Clear, so the cursor moves to the hit while the
            // selection made above stays as it is.
            lstItems->setCurrentRow(i, QItemSelectionModel::Current);
            lstItems->scrollToItem(lstItems->item(i));
            return;
        }
}

void TFrmSelectFromCheckListbox::AlleSetzen(bool an)
{
    for (int i = 0; i < lstItems->count(); ++i)
        lstItems->item(i)->setCheckState(an ? Qt::Checked : Qt::Unchecked);
}

void TFrmSelectFromCheckListbox::AusgewaehlteSetzen(bool an)
{
    // one selected item is the cursor, not a choice: then the whole list
    const QList<QListWidgetItem *> gewaehlt = lstItems->selectedItems();
    // An empty selection also counts as the whole list. Suchen leaves one item selected, so
    // "Ausgewählte Aktivieren" right after a search checks all items; from two selected items on,
    // only those change.
    if (gewaehlt.size() <= 1) {
        AlleSetzen(an);
        return;
    }
    for (QListWidgetItem *item : gewaehlt)
        item->setCheckState(an ? Qt::Checked : Qt::Unchecked);
}

void TFrmSelectFromCheckListbox::GetSelectedItems(QStringList &liste) const
{
    // Appends in list order and does not empty `liste` first. Equal display texts appear once per
    // checked item; SelectedIDs is the way to tell such rows apart.
    for (int i = 0; i < lstItems->count(); ++i)
        if (lstItems->item(i)->checkState() == Qt::Checked)
            liste << lstItems->item(i)->text();
}

QString TFrmSelectFromCheckListbox::SelectedIDs() const
{
    // The IDs come in list order, not in the order of checking, for example "3,7,12". With nothing
    // checked the result is an empty string, so test for that before building an SQL "in (...)"
    // from it.
    QStringList ids;
    for (int i = 0; i < lstItems->count(); ++i)
        if (lstItems->item(i)->checkState() == Qt::Checked)
            ids << QString::number(lstItems->item(i)->data(Qt::UserRole).toInt());
    return ids.join(QLatin1Char(','));
}

} // namespace groups
