/*
 * Lets the user pick an existing database by its connection file, or type the name, user and
 * password for a new one. DBActionMode steers what is shown and checked, so it has to be set
 * before the dialog is first shown: showEvent() then runs prepare() once, which arranges the
 * widgets and calls fillList(). Selecting a row runs entryClicked(), which updates the status line
 * and the current file and, in some modes, reads the login data out of that file. accept()
 * validates and stores the choice; afterwards the caller reads it through the Selected... methods,
 * which return either the typed entries or the values read from the file, as IsNewDB() decides.
 */
#include "signin/databaseadmin.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connector.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "signin/databasechoice.h"
#include "signin/datenbankverwaltung.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

// Marks the list row for a new database. The row is recognised by comparing its text with this
// constant, so both must stay identical; plain ASCII keeps the Latin-1 conversions exact.
const char *const Tfrm_Datenbankwahl::NeueDatenbank = "<In neue Datenbank>";

namespace {
// Turns a list entry back into the path of its connection file. The extension matches in any case,
// the name part up to the first dot must match exactly: "Schule.con" and "Schule.CON" both serve
// the entry "Schule", "schule.con" does not.
QString conFileIn(const QString &mainDir, const QString &entry)
{
    const QDir dir(QDir(mainDir).filePath(QStringLiteral("Connection-Files")));
    for (const QString &f : dir.entryList(QDir::Files)) {
        // The suffix test comes first and ensures that there is a dot; without one indexOf() would
        // give -1 and left() the whole name.
        if (QFileInfo(f).suffix().compare(QLatin1String("con"), Qt::CaseInsensitive) == 0 &&
            f.left(f.indexOf(QLatin1Char('.'))) == entry)
            return dir.filePath(f);
    }
    // Without a match the caller still gets a path, though no such file was found in the folder.
    return dir.filePath(entry + QStringLiteral(".CON"));
}
} // namespace

// Builds the widgets for all modes and connects them. Nothing here looks at DBActionMode;
// prepare() hides and shows the parts later, and the list stays empty until then.
Tfrm_Datenbankwahl::Tfrm_Datenbankwahl(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Datenbank auswählen"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MainDir = util::GetGroupDir();

    lblInfo = new QLabel(this);
    lblInfo->setWordWrap(true);
    btnRefresh = new QToolButton(this);
    btnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    auto *top = new QHBoxLayout;
    top->addWidget(lblInfo, 1);
    top->addWidget(btnRefresh);

    pnlDatei = new QWidget(this);
    lblDatei = new QLabel(pnlDatei);
    edDatei = new QLineEdit(pnlDatei);
    edDatei->setReadOnly(true);
    btnDatei = new QPushButton(QStringLiteral("..."), pnlDatei);
    auto *file = new QHBoxLayout(pnlDatei);
    file->setContentsMargins(0, 0, 0, 0);
    file->addWidget(lblDatei);
    file->addWidget(edDatei, 1);
    file->addWidget(btnDatei);

    lbDatenbanken = new QListWidget(this);
    lbDatenbanken->setIconSize(QSize(32, 32));
    lbDatenbanken->setWordWrap(true);
    lbDatenbanken->setTextElideMode(Qt::ElideRight);

    grbxNeu = new QGroupBox(QStringLiteral("Angaben für neue Datenbank"), this);
    edDBName = new QLineEdit(grbxNeu);
    edUser = new QLineEdit(grbxNeu);
    edPW1 = new QLineEdit(grbxNeu);
    edPW1->setEchoMode(QLineEdit::Password);
    edPW2 = new QLineEdit(grbxNeu);
    edPW2->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(grbxNeu);
    form->addRow(QStringLiteral("Datenbankname"), edDBName);
    form->addRow(QStringLiteral("Benutzername"), edUser);
    form->addRow(QStringLiteral("Kennwort"), edPW1);
    form->addRow(QStringLiteral("Kennwort wdh."), edPW2);
    pnlSchulnr = new QWidget(grbxNeu);
    cbSchulnr = new QComboBox(pnlSchulnr);
    // Several columns in the drop-down; the box itself shows the number.
    m_schulen = new QStandardItemModel(0, 5, this);
    m_schulen->setHorizontalHeaderLabels({QStringLiteral("Schulnr."), QStringLiteral("Kurzbez."),
                                          QStringLiteral("PLZ"), QStringLiteral("Ort"),
                                          QStringLiteral("Straße")});
    cbSchulnrListe = new QTableView(cbSchulnr);
    cbSchulnrListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    cbSchulnrListe->setSelectionMode(QAbstractItemView::SingleSelection);
    cbSchulnrListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbSchulnrListe->verticalHeader()->hide();
    cbSchulnrListe->setWordWrap(false);
    cbSchulnrListe->setShowGrid(false);
    // Model and view are joined before the widths are set below: a header ignores widths for
    // columns it does not have yet.
    cbSchulnr->setModel(m_schulen);
    cbSchulnr->setView(cbSchulnrListe);
    cbSchulnr->setModelColumn(0);
    int listWidth = 0;
    const int widths[] = {75, 200, 75, 150, 150};
    for (int c = 0; c < 5; ++c) {
        cbSchulnrListe->setColumnWidth(c, widths[c]);
        listWidth += widths[c];
    }
    // The columns can be widened; the list is as wide as they are.
    cbSchulnrListe->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The widths add up to 650, so the list is at least 670 pixels wide, however narrow the combo
    // box itself is.
    cbSchulnrListe->setMinimumWidth(listWidth + 20);
    cbSchulnrListe->verticalHeader()->setDefaultSectionSize(cbSchulnrListe->fontMetrics().height() + 4);
    auto *snr = new QHBoxLayout(pnlSchulnr);
    snr->setContentsMargins(0, 0, 0, 0);
    snr->addWidget(cbSchulnr, 1);
    form->addRow(QStringLiteral("Schulnummer"), pnlSchulnr);

    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnUebernehmen->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUebernehmen);
    buttons->addSpacing(8);
    buttons->addWidget(btnAbbrechen);
    buttons->addStretch();

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // These two labels have no members of their own. setStatus() finds them as children in the
    // order of creation: first the kind of database, then its name.
    StatusBar->addWidget(new QLabel(StatusBar));
    StatusBar->addWidget(new QLabel(StatusBar), 1);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(pnlDatei);
    main->addWidget(lbDatenbanken, 1);
    main->addWidget(grbxNeu);
    main->addLayout(buttons);
    main->addWidget(StatusBar);
    grbxNeu->hide();
    resize(420, 460);

    connect(btnRefresh, &QToolButton::clicked, this, &Tfrm_Datenbankwahl::fillList);
    // Reacts to the selection and not to a click, so moving through the list with the keyboard
    // updates the details as well.
    connect(lbDatenbanken, &QListWidget::itemSelectionChanged, this, &Tfrm_Datenbankwahl::entryClicked);
    // A double click takes the same way as the button, including the checks in accept().
    connect(lbDatenbanken, &QListWidget::itemDoubleClicked, this, &Tfrm_Datenbankwahl::accept);
    connect(btnUebernehmen, &QPushButton::clicked, this, &Tfrm_Datenbankwahl::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDatei, &QPushButton::clicked, this, &Tfrm_Datenbankwahl::browseFile);
}

Tfrm_Datenbankwahl::~Tfrm_Datenbankwahl() = default;

// Replaces the rows of the school list. The number is kept as an integer under Qt::UserRole in the
// first column, where SelectedSchulnr() reads it. Setting a list, even an empty one, keeps
// prepare() from loading its own.
void Tfrm_Datenbankwahl::setSchulListe(const QList<TSchulnummerEintrag> &schools)
{
    // Removing the rows keeps the column headers; clear() on the model would drop them too.
    m_schulen->removeRows(0, m_schulen->rowCount());
    // The empty first row: no school chosen.
    QList<QStandardItem *> none;
    for (int c = 0; c < 5; ++c)
        none << new QStandardItem;
    // With -1 the empty row counts as no choice, so Validate() refuses it just like an untouched
    // box.
    none.first()->setData(-1, Qt::UserRole);
    m_schulen->appendRow(none);
    for (const TSchulnummerEintrag &s : schools) {
        QList<QStandardItem *> row;
        for (const QString &text : {QString::number(s.SchulNr), s.KurzBez, s.PLZ, s.Ort, s.Strasse})
            row << new QStandardItem(text);
        row.first()->setData(s.SchulNr, Qt::UserRole);
        m_schulen->appendRow(row);
    }
    // Has to follow the filling, because a combo box can select the first row by itself when its
    // empty model receives rows.
    cbSchulnr->setCurrentIndex(-1);
    m_schulListeGesetzt = true;
}

// Reads the schools from a dataset and moves its cursor while doing so. An inactive dataset gives
// an empty list, a missing field an empty text, and a record whose SchulNr is not a whole number
// is skipped: " 1234 " becomes 1234, "12a" is left out.
void Tfrm_Datenbankwahl::setSchulListe(db::Dataset &schools)
{
    QList<TSchulnummerEintrag> list;
    if (schools.isActive()) {
        auto text = [&](const char *name) {
            const db::Field *f = schools.findField(QLatin1String(name));
            return f ? f->asString().trimmed() : QString();
        };
        for (bool ok = schools.first(); ok && !schools.eof(); ok = schools.next()) {
            bool isNumber = false;
            const int nr = text("SchulNr").toInt(&isNumber);
            if (isNumber)
                list << TSchulnummerEintrag{nr, text("KurzBez"), text("PLZ"), text("Ort"), text("Strasse")};
        }
    }
    setSchulListe(list);
}

void Tfrm_Datenbankwahl::setStatus(const QString &kind, const QString &database)
{
    const QList<QLabel *> panels = StatusBar->findChildren<QLabel *>();
    if (panels.size() >= 2) {
        panels[0]->setText(kind);
        panels[1]->setText(database);
    }
}

// Rebuilds the list from the folder, at the first show and on refresh. The row for a new database
// is offered only when importing or migrating and then comes first. A non-empty DBName selects its
// row again if it is still there.
void Tfrm_Datenbankwahl::fillList()
{
    lbDatenbanken->clear();
    const bool offerNew = DBActionMode == amImportFromSQlite || DBActionMode == amMigrateFromMDB;
    auto addEntry = [this](const QString &name, int picture) {
        auto *item = new QListWidgetItem(QIcon(signin::DatabaseKindPixmap(picture)), name);
        item->setSizeHint(QSize(0, 32 + 2));
        lbDatenbanken->addItem(item);
    };
    if (offerNew)
        addEntry(QString::fromLatin1(NeueDatenbank), 2);
    const QStringList names =
        signin::ConnectionFileNames(QDir(MainDir).filePath(QStringLiteral("Connection-Files")));
    // Counts the connection files only, without the row for a new database.
    m_dbCount = int(names.size());
    for (const QString &name : names)
        addEntry(name, signin::DatabaseKindPicture(
                           TTessilConnector::GetDBProviderFromCON(conFileIn(MainDir, name))));
    btnUebernehmen->setEnabled(lbDatenbanken->count() > 0);
    const QList<QListWidgetItem *> found = lbDatenbanken->findItems(DBName, Qt::MatchExactly);
    if (!DBName.isEmpty() && !found.isEmpty())
        lbDatenbanken->setCurrentItem(found.first());
    // Called directly because there may be no selection signal, for instance when DBName is not in
    // the list; the status line would then keep its old text.
    entryClicked();
}

// Selects the row with exactly this text, which also triggers entryClicked(). An unknown entry
// leaves the selection as it is.
void Tfrm_Datenbankwahl::selectEntry(const QString &entry)
{
    const QList<QListWidgetItem *> found = lbDatenbanken->findItems(entry, Qt::MatchExactly);
    if (!found.isEmpty())
        lbDatenbanken->setCurrentItem(found.first());
}

// Brings the status line, the entry fields and m_currentFile in line with the current row. There
// are three cases: no row, the row for a new database, and an existing connection file.
void Tfrm_Datenbankwahl::entryClicked()
{
    QListWidgetItem *item = lbDatenbanken->currentItem();
    if (!item) {
        setStatus(QString(), QString());
        return;
    }
    if (item->text() == QLatin1String(NeueDatenbank)) {
        grbxNeu->show();
        // A new database has no connection file yet. Login data read from an earlier row stays in
        // the members, but the Selected... methods pass it over while IsNewDB() is true.
        m_currentFile.clear();
        setStatus(QString(), QString());
        return;
    }
    // When creating, the entry fields are the content of the dialog. fillList() ends up here after
    // prepare() has shown them, so they must not be hidden again.
    if (DBActionMode != amCreate)
        grbxNeu->hide();
    m_currentFile = conFileIn(MainDir, item->text());
    setStatus(signin::DatabaseKindText(TTessilConnector::GetDBProviderFromCON(m_currentFile)) +
                  QStringLiteral("  "),
              TTessilConnector::GetDBFileNameFromCON(m_currentFile));
    // Only these modes take the login data from the chosen file. In the others the Selected...
    // methods do not follow the selected row; DBName holds the choice after accept().
    if (DBActionMode == amImportFromSQlite || DBActionMode == amMigrateFromMDB || DBActionMode == amDestroy) {
        TTessilConnector reader(nullptr);
        reader.setConnectionFile(m_currentFile);
        m_fileDBName = reader.DBSchema;
        m_fileUser = reader.DBUsername;
        m_filePassword = reader.DBPassword;
        m_fileServerUrl = reader.OvrakServer;
    }
}

// Adapts the dialog to DBActionMode, InfoText and DBName, which must be set by then, since it runs
// only once, at the first show.
void Tfrm_Datenbankwahl::prepare()
{
    lblInfo->setText(InfoText);
    const bool withFile = DBActionMode == amImportFromSQlite || DBActionMode == amMigrateFromMDB;
    pnlDatei->setVisible(withFile);
    lblDatei->setText(DBActionMode == amImportFromSQlite ? QStringLiteral("SQLite-Datei auswählen")
                                                         : QStringLiteral("MDB-Datei auswählen"));
    if (DBActionMode == amCreate) {
        setWindowTitle(QStringLiteral("Neue Datenbank"));
        lbDatenbanken->hide();
        btnRefresh->hide();
        lblInfo->hide();
        StatusBar->hide();
        grbxNeu->show();
        // A list set by the caller has priority. Otherwise the shared table is used, and it is
        // fetched only while it has no records.
        if (!m_schulListeGesetzt && rest::DM_REST) {
            db::MemTable *schools = rest::DM_REST->mtblKelvSchulen;
            if (schools->recordCount() == 0 && rest::RESTHandler)
                rest::RESTHandler->KelvSchulenHolen(*schools);
            setSchulListe(*schools);
        }
    }
    // The row with its caption: the box hidden alone left "Schulnummer" standing without it.
    if (auto *form = qobject_cast<QFormLayout *>(grbxNeu->layout()))
        form->setRowVisible(pnlSchulnr, DBActionMode == amCreate);
    fillList();
    if (DBActionMode == amCreate)
        fitNewDatabaseHeight();
    m_prepared = true;
}

// Shrinks the dialog to the entry fields once the list is hidden. With hints of 200 for the group,
// 25 for the button and 22 for the status bar and a spacing of 6, the height is 200 + 31 + 22 + 20
// = 273. The status bar is hidden in this mode, but its hint still counts.
void Tfrm_Datenbankwahl::fitNewDatabaseHeight()
{
    // Only the entries fill the dialog: their height, the buttons, the status bar and 20 pixels.
    layout()->activate();
    const int buttons = btnUebernehmen->sizeHint().height() + layout()->spacing();
    const int height = grbxNeu->sizeHint().height() + buttons + StatusBar->sizeHint().height() + 20;
    // An explicit minimum height would otherwise hold resize() above the computed value.
    setMinimumHeight(0);
    resize(width(), height);
}

// Prepares before the base class handles the event, so the dialog appears with its final content.
// Showing it again keeps the list; the refresh button renews it.
void Tfrm_Datenbankwahl::showEvent(QShowEvent *event)
{
    if (!m_prepared)
        prepare();
    QDialog::showEvent(event);
}

void Tfrm_Datenbankwahl::browseFile()
{
    const bool sqlite = DBActionMode == amImportFromSQlite;
    const QString file = ui::askOpenFileName(this, lblDatei->text(), StartDir,
                                             sqlite ? QStringLiteral("SQLite-Dateien (*.sqlite)")
                                                    : QStringLiteral("Access-Dateien (*.mdb)"));
    if (!file.isEmpty())
        chooseImportFile(file);
}

// Takes over the import file and returns false if the user declines, in which case the earlier
// file stays chosen. Only SQLite files are questioned, and by calendar day: one changed yesterday
// at 23:59 brings up the question just after midnight, one changed today does not.
bool Tfrm_Datenbankwahl::chooseImportFile(const QString &fileName)
{
    if (DBActionMode == amImportFromSQlite) {
        const QDateTime changed = QFileInfo(fileName).lastModified();
        if (changed.date() < QDate::currentDate() &&
            ui::MessageDialog(
                QStringLiteral("Die zu importierenden Dateien wurden am %1 erstellt. Änderungen, die "
                               "seitdem erfolgt sind, gehen verloren!")
                    .arg(QLocale(QLocale::German).toString(changed, QStringLiteral("dd.MM.yyyy hh:mm"))),
                ui::mtConfirmation, ui::mbOKCancel) != ui::mrOk)
            return false;
    }
    m_importFile = fileName;
    edDatei->setText(fileName);
    return true;
}

// Uses isVisibleTo() because the caller asks after the dialog has closed: isVisible() would be
// false by then, while this still tells whether the group was shown within the dialog.
bool Tfrm_Datenbankwahl::IsNewDB() const
{
    return grbxNeu->isVisibleTo(const_cast<Tfrm_Datenbankwahl *>(this)) &&
           (DBActionMode == amCreate ||
            (lbDatenbanken->currentItem() &&
             lbDatenbanken->currentItem()->text() == QLatin1String(NeueDatenbank)));
}

QString Tfrm_Datenbankwahl::SelectedDBName() const
{
    return IsNewDB() ? edDBName->text().trimmed() : m_fileDBName;
}

QString Tfrm_Datenbankwahl::SelectedDBUser() const
{
    return IsNewDB() ? edUser->text().trimmed() : m_fileUser;
}

// Not trimmed, unlike name and user: blanks belong to the password, and Validate() compares and
// measures it in the same form.
QString Tfrm_Datenbankwahl::SelectedDBPassword() const
{
    return IsNewDB() ? edPW1->text() : m_filePassword;
}

QString Tfrm_Datenbankwahl::SelectedOvrakServerURL() const
{
    return IsNewDB() ? QString() : m_fileServerUrl;
}

// Gives -1 when the row is hidden, which is so in every mode but amCreate, when nothing is
// selected, or when the empty first row is chosen.
int Tfrm_Datenbankwahl::SelectedSchulnr() const
{
    if (!pnlSchulnr->isVisibleTo(const_cast<Tfrm_Datenbankwahl *>(this)) || cbSchulnr->currentIndex() < 0)
        return -1;
    const QVariant v = cbSchulnr->currentData(Qt::UserRole);
    return v.isValid() ? v.toInt() : -1;
}

// Checks the input in order and stops at the first failure with a message, so the user sees one
// error at a time and the dialog stays open.
bool Tfrm_Datenbankwahl::Validate()
{
    auto fail = [](const QString &msg) {
        ui::MessageDialog(msg, ui::mtError, ui::mbOK);
        return false;
    };
    if (DBActionMode == amImportFromSQlite && m_importFile.isEmpty())
        return fail(QStringLiteral("Bitte wählen Sie eine Sicherungsdatei aus."));
    if (DBActionMode == amMigrateFromMDB && m_importFile.isEmpty())
        return fail(QStringLiteral("Bitte wählen Sie die zu migrierende Datei aus."));
    // The list is hidden only when creating; there the typed entries count without any row being
    // selected.
    const bool newEntries =
        lbDatenbanken->isHidden() || (lbDatenbanken->currentItem() &&
                                      lbDatenbanken->currentItem()->text() == QLatin1String(NeueDatenbank));
    if (newEntries) {
        const QString name = edDBName->text().trimmed();
        if (name.isEmpty())
            return fail(QStringLiteral("Bitte geben Sie einen Datenbanknamen ein."));
        // Here, while the entries are still there: refused after the dialog, they were all lost.
        if (!TDatenbankVerwaltung::GueltigerDatenbankname(name))
            return fail(TDatenbankVerwaltung::UngueltigerDatenbankname(name));
        // Reads the folder again, so a connection file added since the list was filled is noticed
        // too. Case is ignored: "schule" is refused if "Schule" exists.
        for (const QString &existing :
             signin::ConnectionFileNames(QDir(MainDir).filePath(QStringLiteral("Connection-Files")))) {
            if (existing.compare(name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("Der Datenbankname existiert schon."));
        }
        if (edUser->text().trimmed().isEmpty())
            return fail(QStringLiteral("Bitte geben Sie einen Benutzernamen ein."));
        if (edPW1->text().isEmpty() || edPW2->text().isEmpty())
            return fail(QStringLiteral("Bitte machen Sie einen Eintrag in beide Kennwortfelder."));
        if (edPW1->text() != edPW2->text())
            return fail(QStringLiteral("Die Einträge in den beiden Kennwortfeldern sind nicht identisch."));
        // Checked after the comparison, so both fields are known to be equal here; 7 characters
        // are refused, 8 pass.
        if (edPW1->text().size() < 8)
            return fail(QStringLiteral("Bitte wählen Sie ein Kennwort mit mindestens 8 Zeichen."));
        if (pnlSchulnr->isVisibleTo(this) && SelectedSchulnr() < 0)
            return fail(QStringLiteral("Bitte wählen Sie eine Schulnummer aus."));
    }
    return true;
}

// Overrides the slot of QDialog, so the button, a double click and the Enter key all pass through
// these checks. Returning early keeps the dialog open.
void Tfrm_Datenbankwahl::accept()
{
    // Deleting needs nothing but a selected row, which is checked below.
    if (DBActionMode != amDestroy && !Validate())
        return;
    if (DBActionMode != amCreate) {
        QListWidgetItem *item = lbDatenbanken->currentItem();
        // OK with nothing chosen would hand the caller no database at all.
        if (!item) {
            ui::MessageDialog(QStringLiteral("Bitte wählen Sie eine Datenbank aus"), ui::mtError, ui::mbOK);
            return;
        }
        // For a new database DBName keeps its former value; the caller has to ask IsNewDB() and
        // SelectedDBName() instead.
        if (item->text() != QLatin1String(NeueDatenbank)) {
            DBName = item->text();
            m_currentFile = conFileIn(MainDir, DBName);
        }
    }
    QDialog::accept();
}
