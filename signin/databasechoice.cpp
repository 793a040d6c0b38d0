/*
 * Lets the user pick a school database from the connection files of the group folder, and asks for
 * the database root password. The list is built from the folder: a file name cut at its first dot
 * becomes an entry, and the provider read from the file decides its picture and status text.
 * Choosing runs the other way, from the entry back to the stored file, whose path the caller finds
 * in Con_File. MainDir and DBName have to be set before the dialog is shown, because showing it
 * fills the list.
 */
#include "signin/databasechoice.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connector.h"
#include "core/util/installpaths.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

// Resources of a static library are registered by hand, outside any namespace.
static void initSigninResources()
{
    // The static initialiser runs once per process, so DatabaseKindPixmap can call this for every
    // picture without registering the icons again.
    static const bool done = [] {
        Q_INIT_RESOURCE(signinicons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace signin {

// Compares in upper case, so the spelling in the connection file does not matter. The result is
// also the index into the icon table of DatabaseKindPixmap, so both must change together.
int DatabaseKindPicture(const QString &providerName)
{
    const QString p = providerName.toUpper();
    if (p == QLatin1String("SQLITE") || p == QLatin1String("SQ-LITE"))
        return 3;
    if (p == QLatin1String("MYSQL"))
        return 2;
    if (p == QLatin1String("MSSQL"))
        return 1;
    return 0;
}

QString DatabaseKindText(const QString &providerName)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("SQLITE"), QStringLiteral("SQLite")},
        {QStringLiteral("SQ-LITE"), QStringLiteral("SQLite")},
        {QStringLiteral("MYSQL"), QStringLiteral("MariaDB/MySQL")},
        {QStringLiteral("MSSQL"), QStringLiteral("SQL Server")},
        {QStringLiteral("MSACCESS"), QStringLiteral("Access")},
        {QStringLiteral("FIREBIRD"), QStringLiteral("Firebird")},
        {QStringLiteral("ORACLE"), QStringLiteral("Oracle")},
        {QStringLiteral("POSTGRESQL"), QStringLiteral("PostgreSQL")},
    };
    // The second argument is the fallback, so an unknown name keeps its own case instead of the
    // upper-case key.
    return texts.value(providerName.toUpper(), providerName);
}

QStringList ConnectionFileNames(const QString &conDir)
{
    QStringList names;
    const QFileInfoList files = QDir(conDir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files) {
        if (f.suffix().compare(QLatin1String("con"), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = f.fileName();
        // Cuts at the first dot, not the last: "schule.alt.con" is listed as "schule". The suffix
        // test above ensures that there is a dot. conFileOf cuts the same way, or entries could
        // not be traced back to their files.
        names << name.left(name.indexOf(QLatin1Char('.')));
    }
    return names;
}

QPixmap DatabaseKindPixmap(int picture)
{
    static const char *const files[] = {":/signin/icons/dbkind-other.svg", ":/signin/icons/dbkind-mssql.svg",
                                        ":/signin/icons/dbkind-mysql.svg",
                                        ":/signin/icons/dbkind-sqlite.svg"};
    initSigninResources();
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    // Numbers outside 0 to 3 are pulled to the nearest end, so 7 draws the SQLite picture and -1
    // the one for other kinds.
    QSvgRenderer renderer(QString::fromLatin1(files[qBound(0, picture, 3)]));
    QPainter p(&pm);
    renderer.render(&p, QRectF(0, 0, 32, 32));
    return pm;
}

} // namespace signin

namespace {
QString conFileOf(const QString &conDir, const QString &entry)
{
    // The entry's file in its stored spelling ("name.CON" unless the folder holds another).
    const QDir dir(conDir);
    // The suffix matches in any case, but the entry only in its exact case. The first hit wins.
    for (const QString &f : dir.entryList(QDir::Files)) {
        const QFileInfo fi(f);
        if (fi.suffix().compare(QLatin1String("con"), Qt::CaseInsensitive) == 0 &&
            f.left(f.indexOf(QLatin1Char('.'))) == entry)
            return dir.filePath(f);
    }
    // Without a hit the result is only a composed path, not a sign that the file exists.
    return dir.filePath(entry + QStringLiteral(".CON"));
}

} // namespace

Tfrm_DatenbankwahlSimple::Tfrm_DatenbankwahlSimple(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Datenbank auswählen"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MainDir = util::GetGroupDir();

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Verfügbare Datenbanken"), this));
    top->addStretch();
    btnRefresh = new QToolButton(this);
    btnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefresh->setToolTip(QStringLiteral("Aktualisieren"));
    top->addWidget(btnRefresh);

    lbDatenbanken = new QListWidget(this);
    lbDatenbanken->setIconSize(QSize(32, 32));
    lbDatenbanken->setWordWrap(true);
    lbDatenbanken->setTextElideMode(Qt::ElideRight);
    lbDatenbanken->setSortingEnabled(true);

    pnlBottom = new QWidget(this);
    pnlBottom->setFixedHeight(40);
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), pnlBottom);
    btnUebernehmen->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), pnlBottom);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // entryClicked finds these two labels by their order: the first takes the database kind, the
    // second the file name and the remaining width.
    StatusBar->addWidget(new QLabel(StatusBar));
    StatusBar->addWidget(new QLabel(StatusBar), 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(8, 8, 8, 0);
    inner->addLayout(top);
    inner->addWidget(lbDatenbanken);
    main->addLayout(inner);
    main->addWidget(pnlBottom);
    main->addWidget(StatusBar);
    resize(360, 380);

    connect(btnRefresh, &QToolButton::clicked, this, &Tfrm_DatenbankwahlSimple::refill);
    connect(lbDatenbanken, &QListWidget::itemSelectionChanged, this, &Tfrm_DatenbankwahlSimple::entryClicked);
    connect(lbDatenbanken, &QListWidget::itemDoubleClicked, this, [this] {
        if (takeOver())
            accept();
    });
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] {
        if (takeOver())
            accept();
    });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_DatenbankwahlSimple::~Tfrm_DatenbankwahlSimple() = default;

QString Tfrm_DatenbankwahlSimple::conDir() const
{
    return QDir(MainDir).filePath(QStringLiteral("Connection-Files"));
}

// Selects by DBName, which a click does not change but takeOver does, so a refresh returns to the
// preset or last accepted entry rather than to the one clicked since.
void Tfrm_DatenbankwahlSimple::refill()
{
    lbDatenbanken->clear();
    for (const QString &name : signin::ConnectionFileNames(conDir())) {
        const QString provider = TTessilConnector::GetDBProviderFromCON(conFileOf(conDir(), name));
        auto *item = new QListWidgetItem(
            QIcon(signin::DatabaseKindPixmap(signin::DatabaseKindPicture(provider))), name);
        item->setSizeHint(QSize(0, 34));
        lbDatenbanken->addItem(item);
    }
    // An empty folder leaves nothing to take over. With entries but no selection the button stays
    // usable, and takeOver answers with its message.
    btnUebernehmen->setEnabled(lbDatenbanken->count() > 0);
    const QList<QListWidgetItem *> found = lbDatenbanken->findItems(DBName, Qt::MatchExactly);
    if (!DBName.isEmpty() && !found.isEmpty())
        lbDatenbanken->setCurrentItem(found.first());
    // Called directly as well, so the status bar also matches the list when no entry gets
    // selected.
    entryClicked();
}

void Tfrm_DatenbankwahlSimple::entryClicked()
{
    const QList<QLabel *> panels = StatusBar->findChildren<QLabel *>();
    QListWidgetItem *item = lbDatenbanken->currentItem();
    const QString file = item ? conFileOf(conDir(), item->text()) : QString();
    if (panels.size() >= 2) {
        panels[0]->setText(item ? signin::DatabaseKindText(TTessilConnector::GetDBProviderFromCON(file)) +
                                      QStringLiteral("  ")
                                : QString());
        panels[1]->setText(item ? TTessilConnector::GetDBFileNameFromCON(file) : QString());
    }
}

// Writes both results together and only on success, so a false leaves the earlier DBName and
// Con_File untouched.
bool Tfrm_DatenbankwahlSimple::takeOver()
{
    QListWidgetItem *item = lbDatenbanken->currentItem();
    if (!item) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie eine Datenbank aus"), ui::mtError, ui::mbOK);
        return false;
    }
    DBName = item->text();
    Con_File = conFileOf(conDir(), DBName);
    return true;
}

void Tfrm_DatenbankwahlSimple::showEvent(QShowEvent *event)
{
    refill();
    QDialog::showEvent(event);
    // With exactly one database there is nothing to choose.
    if (lbDatenbanken->count() == 1) {
        lbDatenbanken->setCurrentRow(0);
        // The accept is queued so that the dialog finishes showing first and closes from the event
        // loop; Con_File is already set by then.
        if (takeOver())
            QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
}

void Tfrm_DatenbankwahlSimple::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeButtons();
}

// Centres the two buttons by hand, as pnlBottom has no layout. At the starting width of 360 the
// middle is 180: the left button spans 86 to 176, the right one 184 to 274, and y is (40 - 25) / 2
// = 7.
void Tfrm_DatenbankwahlSimple::placeButtons()
{
    const int middle = pnlBottom->width() / 2;
    const int w = 90, h = 25, y = (pnlBottom->height() - h) / 2;
    btnUebernehmen->setGeometry(middle - 4 - w, y, w, h);
    btnAbbrechen->setGeometry(middle + 4, y, w, h);
}

Tfrm_RootPW::Tfrm_RootPW(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("root-Kennwort eingeben"));
    auto *text =
        new QLabel(QStringLiteral("Für die ausgewählte Option ist eine \"root\"-Berechtigung notwendig. "
                                  "Bitte geben Sie hier das Kennwort des \"root\"-Benutzers ein."),
                   this);
    text->setWordWrap(true);
    edKennwort = new QLineEdit(this);
    edKennwort->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto *form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Kennwort"), this));
    form->addWidget(edKennwort);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(text);
    main->addLayout(form);
    main->addLayout(buttons);
    // OK stays disabled while the field is empty, so an empty answer from RootKennwortAbfragen can
    // only mean cancel.
    connect(edKennwort, &QLineEdit::textChanged, this,
            [this](const QString &t) { btnOK->setEnabled(!t.isEmpty()); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString RootKennwortAbfragen(QWidget *parent)
{
    Tfrm_RootPW dialog(parent);
    if (ui::execModal(&dialog) == QDialog::Accepted)
        return dialog.edKennwort->text();
    return QString();
}
