/*
 * Builds the export form, fills it from the school database and hands the chosen teachers and
 * options to a TNotenmodulExport run. The constructor only creates and wires widgets; FormShow
 * must follow to load lists, defaults and mail text. A click on the start button goes through the
 * checks in btnStArtClick and then to ExportDurchfuehren, which copies the widgets' state into the
 * run and shows its outcome. The widgets themselves hold the choices, and the callbacks in m_u
 * supply what the form needs from the program; an unset callback counts as an empty, zero or false
 * value.
 */
#include "exports/grademodule/notenexportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/grademodule/notenmodulexport.h"
#include "signin/settings.h"
#include "ui/folderdialogs.h"

namespace {

// FormShow reads the output folder from this place under the current user and FormCloseQuery
// writes it back; both must use the same path and value name.
const QString kRegPfad = QStringLiteral("SOFTWARE\\Tessil3000");
const QString kRegWert = QStringLiteral("ZVQKopierVerzeichnis");

QCheckBox *box(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(name);
    return b;
}

// Compares whole abbreviations without regard to case: "gy" matches "GY", but "G" does not. An
// empty school form matches none of the lists used here.
bool inListe(const QString &sf, std::initializer_list<const char *> formen)
{
    for (const char *f : formen)
        if (sf.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Fills one tab page with a check list and its pop-up menu. The menu goes back through the
// reference parameter, and the list is its parent, so both die with the page. Highlighting and
// ticking are separate states here: ExtendedSelection governs the first, the items' check boxes
// the second.
QListWidget *TFrm_NotenExpOrt::liste(QWidget *seite, const QString &gruppe, const QString &name,
                                     QMenu *&menue)
{
    auto *lay = new QVBoxLayout(seite);
    auto *g = new QGroupBox(gruppe, seite);
    auto *gl = new QVBoxLayout(g);
    auto *l = new QListWidget(g);
    l->setObjectName(name);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    gl->addWidget(l);
    lay->addWidget(g);
    menue = new QMenu(l);
    const QList<QPair<QString, Auswahl>> befehle = {
        {QStringLiteral("Alle aktivieren"), Auswahl::AlleAn},
        {QStringLiteral("Alle deaktivieren"), Auswahl::AlleAus},
        {QStringLiteral("Ausgewählte aktivieren"), Auswahl::AusgewaehlteAn},
        {QStringLiteral("Ausgewählte deaktivieren"), Auswahl::AusgewaehlteAus},
        {QStringLiteral("Komplement zur Auswahl"), Auswahl::Komplement}};
    for (const auto &b : befehle) {
        // Copied per round because the lambda outlives the loop and needs its own command value.
        const Auswahl was = b.second;
        menue->addAction(b.first, l, [l, was] { Anwenden(l, was); });
    }
    // The lambda below keeps this pointer by value; capturing menue would mean holding a reference
    // parameter after the function has returned.
    QMenu *m = menue;
    connect(l, &QWidget::customContextMenuRequested, l,
            [l, m](const QPoint &p) { m->popup(l->mapToGlobal(p)); });
    return l;
}

// Creates the widgets without reading the database or the callbacks, so the lists stay empty until
// FormShow runs. The connection is kept as a plain pointer and not deleted here; it has to outlive
// the form's use of it.
TFrm_NotenExpOrt::TFrm_NotenExpOrt(db::Connection *connection, TNotenExportUmgebung umgebung, QWidget *parent)
    : QWidget(parent), m_conn(connection), m_u(std::move(umgebung))
{
    // FormCreate
    setObjectName(QStringLiteral("TFrm_NotenExpOrt"));
    setWindowTitle(QStringLiteral("Export an das Notenmodul"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);
    auto *oben = new QHBoxLayout;
    haupt->addLayout(oben, 1);

    auto *links = new QVBoxLayout;
    oben->addLayout(links, 1);
    pcAuswahl = new QTabWidget(layMain);
    pcAuswahl->setObjectName(QStringLiteral("pcAuswahl"));
    tsLehrer = new QWidget;
    tsLehrer->setObjectName(QStringLiteral("tsLehrer"));
    tsJG = new QWidget;
    tsJG->setObjectName(QStringLiteral("tsJG"));
    tsKlassen = new QWidget;
    tsKlassen->setObjectName(QStringLiteral("tsKlassen"));
    chlbxLehrer = liste(tsLehrer, QStringLiteral("Für folgende Lehrkräfte Exportdateien erzeugen"),
                        QStringLiteral("chlbxLehrer"), pumLehrer);
    chlbxJG = liste(tsJG, QStringLiteral("Folgende Jahrgänge beim Export berücksichtigen"),
                    QStringLiteral("chlbxJG"), pumJG);
    chlbxKlassen = liste(tsKlassen, QStringLiteral("Folgende Klassen beim Export berücksichtigen"),
                         QStringLiteral("chlbxKlassen"), pumKlassen);
    pcAuswahl->addTab(tsLehrer, QStringLiteral("Lehrkräfte"));
    pcAuswahl->addTab(tsJG, QStringLiteral("Jahrgänge"));
    pcAuswahl->addTab(tsKlassen, QStringLiteral("Klassen"));
    // The pages for grade levels and classes are hidden, yet FormShow still fills their lists.
    // With nothing ticked there, ExportDurchfuehren passes empty filters, which means no
    // restriction by grade level or class.
    pcAuswahl->setTabVisible(1, false);
    pcAuswahl->setTabVisible(2, false);
    auto *hinweis = new QLabel(
        QStringLiteral(
            "Hinweis: Über die rechte Maustaste stehen verschiedene Auswahloptionen zur Verfügung"),
        layMain);
    hinweis->setObjectName(QStringLiteral("lblHinweis"));
    hinweis->setWordWrap(true);
    // A word-wrapped label can be squeezed to one line by the layout; this reserves two lines plus
    // a margin. With a font height of 16 that is 2 * 16 + 6 = 38 pixels.
    hinweis->setMinimumHeight(hinweis->fontMetrics().height() * 2 + 6);
    links->addWidget(hinweis);
    links->addWidget(pcAuswahl, 1);

    auto *rechts = new QVBoxLayout;
    oben->addLayout(rechts, 1);
    auto *optionen = new QGroupBox(QStringLiteral("Optionen"), layMain);
    auto *ol = new QVBoxLayout(optionen);
    pcOptionen = new QTabWidget(optionen);
    pcOptionen->setObjectName(QStringLiteral("pcOptionen"));
    ol->addWidget(pcOptionen);
    auto *allgemein = new QWidget;
    auto *al = new QVBoxLayout(allgemein);
    auto *sufRow = new QHBoxLayout;
    sufRow->addWidget(new QLabel(QStringLiteral("Suffix für Dateinamen"), allgemein));
    edSufFix = new QLineEdit(allgemein);
    edSufFix->setObjectName(QStringLiteral("edSufFix"));
    sufRow->addWidget(edSufFix, 1);
    al->addLayout(sufRow);
    chbxKlassenLehrer = box(allgemein, QStringLiteral("chbxKlassenLehrer"),
                            QStringLiteral("Bei Klassenlehrern komplette Klasse ausgeben"));
    chbxStVKlassenLehrer = box(allgemein, QStringLiteral("chbxStVKlassenLehrer"),
                               QStringLiteral("Export auch für stellvertretenden Klassenehrer"));
    // The deputy option depends on chbxKlassenLehrer; FormShow and chbxKlassenLehrerClick enable
    // it together with that box.
    chbxStVKlassenLehrer->setEnabled(false);
    chbxKeineFachlehrer = box(allgemein, QStringLiteral("chbxKeineFachlehrer"),
                              QStringLiteral("Keine Fachlehrer-Fächer exportieren"));
    chbxPW = box(allgemein, QStringLiteral("chbxPW"),
                 QStringLiteral("Kennwort der Benutzer in Export-Datei übernehmen"));
    chbxMahnungSperren =
        box(allgemein, QStringLiteral("chbxMahnungSperren"), QStringLiteral("Eingabe von Mahnungen sperren"));
    chbxFehlstundenErlaubt = box(allgemein, QStringLiteral("chbxFehlstundenErlaubt"),
                                 QStringLiteral("Eingabe von Fehlstunden ermöglichen "));
    chbxFehlstundenErlaubt->setChecked(true);
    chbxZuweisungen = box(allgemein, QStringLiteral("chbxZuweisungen"),
                          QStringLiteral("Eingabe von Zuweisungen ermöglichen"));
    chbxZeugnisVorlagenExpOrtieren = box(allgemein, QStringLiteral("chbxZeugnisVorlagenExpOrtieren"),
                                         QStringLiteral("Zeugnisvorlagen exportieren"));
    chbxEMail =
        box(allgemein, QStringLiteral("chbxEMail"), QStringLiteral("Notendateien per E-Mail versenden"));
    for (QCheckBox *b :
         {chbxZeugnisVorlagenExpOrtieren, chbxKlassenLehrer, chbxStVKlassenLehrer, chbxKeineFachlehrer,
          chbxPW, chbxMahnungSperren, chbxFehlstundenErlaubt, chbxZuweisungen, chbxEMail})
        al->addWidget(b);
    // Options of the file route that the school office does not choose: they keep their defaults.
    for (QCheckBox *b : {chbxKlassenLehrer, chbxStVKlassenLehrer, chbxKeineFachlehrer, chbxPW,
                         chbxMahnungSperren, chbxFehlstundenErlaubt})
        b->setVisible(false);
    al->addStretch(1);
    pcOptionen->addTab(allgemein, QStringLiteral("Allgemeine Einstellungen"));

    auto *datenarten = new QWidget;
    auto *dl = new QVBoxLayout(datenarten);
    chbxLeistungsDaten =
        box(datenarten, QStringLiteral("chbxLeistungsDaten"), QStringLiteral("Leistungsdaten"));
    chbxLeistungsDaten->setChecked(true);
    chbxLeistungsDaten->setEnabled(false);
    chbxTeilleistungen =
        box(datenarten, QStringLiteral("chbxTeilleistungen"), QStringLiteral("Teilleistungen"));
    chbxFoerdermassmahmen =
        box(datenarten, QStringLiteral("chbxFoerdermassmahmen"), QStringLiteral("Fördermaßnahmen"));
    chbxZP10_BKA = box(datenarten, QStringLiteral("chbxZP10_BKA"), QStringLiteral("ZP10-Daten"));
    for (QCheckBox *b : {chbxLeistungsDaten, chbxTeilleistungen, chbxFoerdermassmahmen, chbxZP10_BKA})
        dl->addWidget(b);
    dl->addStretch(1);
    pcOptionen->addTab(datenarten, QStringLiteral("Datenarten"));
    pcOptionen->setTabVisible(1, false);

    auto *mailSeite = new QWidget;
    auto *ml = new QVBoxLayout(mailSeite);
    memEMailText = new QPlainTextEdit(mailSeite);
    memEMailText->setObjectName(QStringLiteral("memEMailText"));
    ml->addWidget(memEMailText);
    pcOptionen->addTab(mailSeite, QStringLiteral("E-Mail Text"));
    rechts->addWidget(optionen, 1);

    auto *ziel = new QGroupBox(QStringLiteral("Datenexport nach"), layMain);
    auto *zl = new QGridLayout(ziel);
    edCopyDir = new QLineEdit(ziel);
    edCopyDir->setObjectName(QStringLiteral("edCopyDir"));
    btnCopyDir = new QToolButton(ziel);
    btnCopyDir->setObjectName(QStringLiteral("btnCopyDir"));
    btnCopyDir->setText(QStringLiteral("…"));
    btnStArt = new QPushButton(QStringLiteral("Export starten"), ziel);
    btnStArt->setObjectName(QStringLiteral("btnStArt"));
    ProgressBar = new QProgressBar(ziel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    zl->addWidget(edCopyDir, 0, 0);
    zl->addWidget(btnCopyDir, 0, 1);
    zl->addWidget(btnStArt, 1, 0, 1, 2);
    zl->addWidget(ProgressBar, 2, 0, 1, 2);
    rechts->addWidget(ziel);

    StatusBar = new QStatusBar(layMain);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    haupt->addWidget(StatusBar);

    pcAuswahl->setCurrentIndex(0);
    pcOptionen->setCurrentIndex(0);

    // The check boxes are wired to clicked, which setChecked does not emit. Code that ticks a box
    // itself must therefore bring the dependent boxes into line on its own, as FormShow does.
    connect(btnStArt, &QPushButton::clicked, this, [this] { btnStArtClick(); });
    connect(btnCopyDir, &QToolButton::clicked, this, [this] { edCopyDirButtonClick(); });
    connect(chbxKlassenLehrer, &QCheckBox::clicked, this, [this] { chbxKlassenLehrerClick(); });
    connect(chbxKeineFachlehrer, &QCheckBox::clicked, this, [this] { chbxKeineFachlehrerClick(); });
}

// Stores the folder even when the form is destroyed without having been closed. This works because
// the child widgets are deleted later, in the QWidget destructor, so edCopyDir can still be read
// here.
TFrm_NotenExpOrt::~TFrm_NotenExpOrt()
{
    FormCloseQuery();
}

// Loads everything that depends on the current school and section. It may run again on the same
// form: the lists and slKuerzel are emptied first, which also drops the user's ticks, and the
// option defaults are set anew from the school form.
void TFrm_NotenExpOrt::FormShow()
{
    const QString sf = m_u.schulform ? m_u.schulform() : QString();
    // The search for "Kontrolle" keeps the addition from being appended a second time when
    // FormShow runs again.
    if (!(m_u.smtpMail && m_u.smtpMail()) && !chbxEMail->text().contains(QLatin1String("Kontrolle")))
        chbxEMail->setText(chbxEMail->text() +
                           QStringLiteral(" (erste E-Mail wird zur Kontrolle im Mail-Programm angezeigt)"));
    // A stored folder that has been deleted or sits on an absent drive is ignored, and the edit
    // keeps the text it has.
    const QString ordner = util::RegReadString(util::RegRoot::CurrentUser, kRegPfad, kRegWert);
    if (!ordner.isEmpty() && QFileInfo(ordner).isDir())
        edCopyDir->setText(ordner);

    chlbxJG->clear();
    chlbxKlassen->clear();
    chlbxLehrer->clear();
    slKuerzel.clear();
    if (m_conn) {
        // Expects the ID in column 0 of each row and stores it under Qt::UserRole, from where
        // ExportDurchfuehren reads it; the caller's function makes the visible text. Items start
        // unticked.
        auto fuellen = [](QListWidget *l, const db::ResultSet &rs,
                          const std::function<QString(const QVariantList &)> &text) {
            for (const QVariantList &r : rs.rows) {
                auto *it = new QListWidgetItem(text(r), l);
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(Qt::Unchecked);
                it->setData(Qt::UserRole, r.value(0));
            }
        };
        db::ResultSet rs;
        if (m_conn->select(
                QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge where Sichtbar=? "
                               "order by Sortierung"),
                rs, {QStringLiteral("+")}))
            fuellen(chlbxJG, rs, [](const QVariantList &r) { return r.value(1).toString(); });
        // A sort order cannot be a bound value, so it goes into the SQL as text. When the callback
        // is unset or returns nothing, the classes are sorted by their name and, further down, the
        // teachers by their abbreviation.
        const QString kOrdnung = m_u.sortierung ? m_u.sortierung(QStringLiteral("Klassen")) : QString();
        // Emptied so that no rows of the previous query remain in rs.
        rs = {};
        if (m_conn->select(QStringLiteral("select ID, Klasse from Klassen where Sichtbar=? and "
                                          "Schuljahresabschnitts_ID=? order by %1")
                               .arg(kOrdnung.isEmpty() ? QStringLiteral("Klasse") : kOrdnung),
                           rs, {QStringLiteral("+"), m_u.aktAbschnittID ? m_u.aktAbschnittID() : 0}))
            fuellen(chlbxKlassen, rs, [](const QVariantList &r) { return r.value(1).toString(); });
        const QString lOrdnung = m_u.sortierung ? m_u.sortierung(QStringLiteral("Lehrer")) : QString();
        rs = {};
        if (m_conn->select(
                QStringLiteral("select ID, Nachname, Vorname, Kuerzel from K_Lehrer where Sichtbar=? "
                               "order by %1")
                    .arg(lOrdnung.isEmpty() ? QStringLiteral("Kuerzel") : lOrdnung),
                rs, {QStringLiteral("+")})) {
            // Filled from the same rows in the same order as chlbxLehrer, so that index i means
            // the same teacher in both. Sorting or filtering one of them alone would break this.
            for (const QVariantList &r : std::as_const(rs.rows))
                slKuerzel << r.value(3).toString();
            fuellen(chlbxLehrer, rs, [](const QVariantList &r) {
                return QStringLiteral("%1 (%2, %3)")
                    .arg(r.value(3).toString(), r.value(1).toString(), r.value(2).toString());
            });
        }
    }

    chbxZuweisungen->setVisible(inListe(sf, {"H", "GE", "SK", "GM", "PS"}));
    // Class teachers get their complete class by default in school form "G" only. As setChecked
    // does not trigger the click handler, the next line sets the deputy box's enabled state
    // directly.
    chbxKlassenLehrer->setChecked(sf.compare(QLatin1String("G"), Qt::CaseInsensitive) == 0);
    chbxStVKlassenLehrer->setEnabled(chbxKlassenLehrer->isChecked());
    // Certificate templates only travel with the program's own files of primary schools.
    const bool grundschule = sf.compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
    chbxZeugnisVorlagenExpOrtieren->setVisible(grundschule);
    chbxZeugnisVorlagenExpOrtieren->setChecked(false);
    chbxTeilleistungen->setVisible(!grundschule);
    chbxTeilleistungen->setChecked(!grundschule);
    // True in the last section of the school year, for example section 2 of 2 or 4 of 4. Without
    // both callbacks it is false.
    const bool letzter =
        m_u.aktAbschnitt && m_u.anzahlAbschnitte && m_u.aktAbschnitt() == m_u.anzahlAbschnitte();
    // BK and SB get the final examination data in any section, the other listed forms in the last
    // one only: GY in section 1 of 2 gives false, in section 2 of 2 true.
    const bool zp10 =
        inListe(sf, {"BK", "SB"}) || (letzter && inListe(sf, {"H", "R", "GE", "GY", "SK", "GM", "PS"}));
    chbxZP10_BKA->setVisible(zp10);
    chbxZP10_BKA->setChecked(zp10);
    if (sf == QLatin1String("GY"))
        chbxZP10_BKA->setText(QStringLiteral("ZK10-Daten"));
    else if (sf == QLatin1String("GE"))
        chbxZP10_BKA->setText(QStringLiteral("ZP10-Daten;///ZK-Daten"));
    else if (inListe(sf, {"BK", "SB"}))
        chbxZP10_BKA->setText(QStringLiteral("BK-Abschluss-Daten"));

    // A stored text that is empty or holds just blanks is replaced by the standard text, which
    // takes the download page as its argument.
    QString text = m_u.gespeicherterMailText ? m_u.gespeicherterMailText() : QString();
    if (text.trimmed().isEmpty())
        text = TNotenmodulExport::StandardMailText(m_u.downloadSeite ? m_u.downloadSeite() : QString());
    memEMailText->setPlainText(text);
}

// Also called by the destructor, so the folder may be written twice. An empty edit stores an empty
// text, which FormShow later ignores.
bool TFrm_NotenExpOrt::FormCloseQuery()
{
    util::RegWriteString(util::RegRoot::CurrentUser, kRegPfad, kRegWert, edCopyDir->text());
    return true;
}

// Carries out one menu command on a list. Two commands set the tick of each item, two go by the
// highlight, and Komplement changes the highlight itself.
void TFrm_NotenExpOrt::Anwenden(QListWidget *l, Auswahl was)
{
    // Counted in a pass of its own because the rule below needs the total before the first item is
    // changed. With no more than one item highlighted, the "Ausgewählte" commands act on the whole
    // list: of 10 teachers with 1 highlighted all 10 are ticked, with 3 highlighted just those 3.
    int markiert = 0;
    for (int i = 0; i < l->count(); ++i)
        markiert += l->item(i)->isSelected() ? 1 : 0;
    for (int i = 0; i < l->count(); ++i) {
        QListWidgetItem *it = l->item(i);
        switch (was) {
        case Auswahl::AlleAn:
        case Auswahl::AlleAus:
            it->setCheckState(was == Auswahl::AlleAn ? Qt::Checked : Qt::Unchecked);
            break;
        case Auswahl::AusgewaehlteAn:
        case Auswahl::AusgewaehlteAus:
            if (markiert <= 1 || it->isSelected())
                it->setCheckState(was == Auswahl::AusgewaehlteAn ? Qt::Checked : Qt::Unchecked);
            break;
        // Inverts the highlight and leaves the ticks alone; one of the "Ausgewählte" commands has
        // to follow for it to affect the export.
        case Auswahl::Komplement:
            it->setSelected(!it->isSelected());
            break;
        }
    }
    l->viewport()->update();
}

// Keeps the rule that the deputy option is ticked and enabled only together with the class teacher
// option; unticking the latter clears both.
void TFrm_NotenExpOrt::chbxKlassenLehrerClick()
{
    if (!chbxKlassenLehrer->isChecked())
        chbxStVKlassenLehrer->setChecked(false);
    chbxStVKlassenLehrer->setEnabled(chbxKlassenLehrer->isChecked());
}

void TFrm_NotenExpOrt::chbxKeineFachlehrerClick()
{
    if (!chbxKeineFachlehrer->isChecked())
        chbxKlassenLehrer->setChecked(true);
    // Called by hand, because a setChecked on chbxKlassenLehrer does not emit clicked and the
    // deputy box would keep its old state.
    chbxKlassenLehrerClick();
}

void TFrm_NotenExpOrt::edCopyDirButtonClick()
{
    QString ordner = edCopyDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Export-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edCopyDir->setText(ordner);
}

// Checks the input from cheap to costly and stops at the first failure with a message. Nothing has
// been written by then: the remark rows and the export come after the last check.
void TFrm_NotenExpOrt::btnStArtClick()
{
    // The lambda returns void, which is why the checks below can write "return fehler(...)" in a
    // void method.
    auto fehler = [](const QString &t) { util::MessageDialog(t, util::mtError, util::mbOK); };
    if (edCopyDir->text().trimmed().isEmpty())
        return fehler(QStringLiteral("Bitte wählen Sie ein Ausgabeverzeichnis aus."));
    if (!QFileInfo(edCopyDir->text()).isDir())
        return fehler(QStringLiteral("Das gewählte Ausgabeverzeichnis existiert nicht."));
    // Subject teachers' rows are switched off and class teachers' rows are not switched on, so
    // neither of the two sources would yield a record.
    if (chbxKeineFachlehrer->isChecked() && !chbxKlassenLehrer->isChecked())
        return fehler(
            QStringLiteral("Aufgrund der von Ihnen gewählten Optionen können keine Datensätze exportiert "
                           "werden."));
    bool einer = false;
    for (int i = 0; i < chlbxLehrer->count() && !einer; ++i)
        einer = chlbxLehrer->item(i)->checkState() == Qt::Checked;
    if (!einer)
        return fehler(QStringLiteral("Es wurden keine Lehrkräfte ausgewählt."));
    // The remark rows come before the export, so that rows added by this step are there when the
    // export reads them.
    StatusBar->showMessage(QStringLiteral("Bemerkungsfelder prüfen"));
    if (m_u.bemerkungenAnlegen)
        m_u.bemerkungenAnlegen(ProgressBar);
    ExportDurchfuehren();
}

// Carries the form's state into a run, executes it and reports. The count is set to -1 first and
// gets a real value only after a successful run, so -1 afterwards means refused or failed, while 0
// means that the run succeeded without writing a file.
void TFrm_NotenExpOrt::ExportDurchfuehren()
{
    LetzteAnzahlDateien = -1;
    LetzteFehler.clear();
    const QString sf = m_u.schulform ? m_u.schulform() : QString();
    // The school form decides the route. The file route works from the database alone; the other
    // one needs the server client as well, and the test below refuses a run that lacks what its
    // route needs.
    const bool dateiRoute = TNotenmodulExport::IstDateiRoute(sf);
    rest::TTessilRESTHandler *client = m_u.client ? m_u.client() : nullptr;
    if (!m_conn || (!client && !dateiRoute)) {
        util::MessageDialog(
            QStringLiteral("Ohne Verbindung zur Datenbank und zum Verwaltungsserver ist kein Export "
                           "möglich."),
            util::mtError, util::mbOK);
        return;
    }
    QList<qint64> ids;
    for (int i = 0; i < chlbxLehrer->count(); ++i)
        if (chlbxLehrer->item(i)->checkState() == Qt::Checked)
            ids << chlbxLehrer->item(i)->data(Qt::UserRole).toLongLong();

    // The two constructors differ in whether they take a client, so the object is made on the heap
    // and used through a reference. Its lifetime ends with this method, which is why the callbacks
    // set below may capture this.
    std::unique_ptr<TNotenmodulExport> lp = client ? std::make_unique<TNotenmodulExport>(*m_conn, *client)
                                                   : std::make_unique<TNotenmodulExport>(*m_conn);
    TNotenmodulExport &lauf = *lp;
    lauf.Schulform = sf;
    lauf.Schulnr = m_u.schulnr ? m_u.schulnr() : 0;
    lauf.AnzahlAbschnitte = m_u.anzahlAbschnitte ? m_u.anzahlAbschnitte() : 0;
    lauf.AnzJGS_Jahr = m_u.anzJGSJahr ? m_u.anzJGSJahr() : 0;
    lauf.Schuljahr = m_u.aktSchuljahr ? m_u.aktSchuljahr() : 0;
    lauf.Abschnitt = m_u.aktAbschnitt ? m_u.aktAbschnitt() : 0;
    lauf.Ordner = edCopyDir->text();
    lauf.Suffix = edSufFix->text();
    lauf.MailVersenden = chbxEMail->isChecked();
    lauf.DienstlicheMailAdresseBenutzen = m_u.dienstlicheAdresse && m_u.dienstlicheAdresse();
    // QPlainTextEdit separates lines by a bare LF; the mail text is passed on with CR LF.
    lauf.MailText = memEMailText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    lauf.Kennwort = m_u.kennwort;
    lauf.Vorlage = m_u.vorlage;
    if (dateiRoute) {
        // The ticked grade levels and classes (none while their pages stay hidden).
        QStringList jg, kl;
        // Ticked IDs become a comma list: 3 and 7 give "3,7".
        for (int i = 0; i < chlbxJG->count(); ++i)
            if (chlbxJG->item(i)->checkState() == Qt::Checked)
                jg << QString::number(chlbxJG->item(i)->data(Qt::UserRole).toLongLong());
        // Classes are passed by name, not by ID, each in single quotes with inner quotes doubled:
        // 5a and 5'b give '5a','5''b'. That is the form zitierteListe in notenexportimport.cpp
        // takes apart again.
        for (int i = 0; i < chlbxKlassen->count(); ++i)
            if (chlbxKlassen->item(i)->checkState() == Qt::Checked)
                kl << QLatin1Char('\'') +
                          chlbxKlassen->item(i)->text().replace(QLatin1Char('\''), QStringLiteral("''")) +
                          QLatin1Char('\'');
        lauf.Jahrgang_IDs = jg.join(QLatin1Char(','));
        lauf.Klassen = kl.join(QLatin1Char(','));
        lauf.FachlehrerExport = !chbxKeineFachlehrer->isChecked();
        lauf.ZuweisungExport = chbxZuweisungen->isChecked();
        lauf.KlassenlehrerExport = chbxKlassenLehrer->isChecked();
        lauf.StvKlassenlehrerExport = chbxStVKlassenLehrer->isChecked();
        lauf.MahnungenSperren = chbxMahnungSperren->isChecked();
        lauf.ZeugnisVorlagenExportieren = chbxZeugnisVorlagenExpOrtieren->isChecked();
        lauf.FehlstundenErlaubt = chbxFehlstundenErlaubt->isChecked();
        // Without loaded settings the run keeps its own defaults for these values.
        if (TessilSettings) {
            lauf.FehlzeitenBerechnungsmodusS1 = TessilSettings->FFehlzeitenBerechnungsmodus;
            lauf.FehlzeitenBerechnungsmodusS2 = TessilSettings->FFehlzeitenBerechnungsmodusS2;
            lauf.ErweiterteNotenSI = TessilSettings->FErwNotenSI;
            lauf.ZeigeFachMemo = TessilSettings->FZeigeFachMemo;
            lauf.MaxZB = TessilSettings->FMaxZB;
            lauf.MaxLELS = TessilSettings->FMaxLELS;
            lauf.MaxASV = TessilSettings->FMaxASV;
            lauf.MaxESF = TessilSettings->FMaxESF;
        }
        lauf.ProgressBar = ProgressBar;
        lauf.StatusBar = StatusBar;
    }
    lauf.ArbeitsOrdner = m_u.arbeitsOrdner;
    // Replaced only when the surroundings supply a sender; otherwise the run keeps the MailSenden
    // it came with. The function object is copied into the lambda, so it does not depend on m_u.
    if (m_u.mailSenden) {
        auto senden = m_u.mailSenden;
        lauf.MailSenden = [senden](const TNotenmodulMail &m) { return senden(m.Adresse, m.Anhang); };
    }
    // The maximum is at least 1, because a QProgressBar whose minimum and maximum are both 0 shows
    // a busy animation. Event processing lets the bar repaint but holds back user input, so a
    // second click on the start button cannot begin another run inside this one.
    lauf.Fortschritt = [this](int fertig, int gesamt) {
        ProgressBar->setMaximum(qMax(1, gesamt));
        ProgressBar->setValue(fertig);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    lauf.Status = [this](const QString &t) {
        StatusBar->showMessage(t);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = lauf.Ausfuehren(ids);
    // Restored before any message box opens, so the user does not answer it with the wait cursor.
    QApplication::restoreOverrideCursor();
    StatusBar->clearMessage();
    // Copied in success and failure alike, since the run object is gone when the method returns.
    LetzteFehler = lauf.FehlerMeldungen;
    if (!ok) {
        util::MessageDialog(lauf.FehlerMeldungen.join(QLatin1Char('\n')), util::mtError, util::mbOK);
        return;
    }
    LetzteAnzahlDateien = lauf.AnzahlDateien;
    // On the file route a run without a single student counts as done but is shown as a warning,
    // as the choice of teachers or filters probably matched nothing.
    if (dateiRoute && lauf.AnzahlSchueler == 0)
        util::MessageDialog(lauf.Zusammenfassung(), util::mtWarning, util::mbOK);
    else
        util::MessageDialog(lauf.Zusammenfassung(), util::mtInformation, util::mbOK);
    // A successful run can still have collected messages; they follow the summary as a list.
    if (!lauf.FehlerMeldungen.isEmpty())
        util::ShowMessageList(lauf.FehlerMeldungen, QStringLiteral("Fehlermdeldungen"));
}
