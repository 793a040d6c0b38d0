/*
 * Provides a folder picker with a directory tree, an editor that puts together a file-name mask
 * from draggable features, and the functions in namespace ui that run them modally. Both dialogs
 * end with result 1 for OK and 2 for Abbrechen, and the ui functions test for 1. In the picker the
 * tree's current index is the selection, with the root folder as fallback. In the mask editor the
 * line edit holds the result: loading a mask fills the lists from the text, and each later change
 * to a list rewrites the text from the lists.
 */
#include "ui/folderdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/util/installpaths.h"
#include "ui/modalhook.h"

namespace {
// The family comes from the application font; the size is in pixels and so does not follow the
// screen's dpi setting.
QFont formFont(int px = 11)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    return f;
}

// Rejects names such as "..", "a/b" or "a\b", with both separators tested on every platform; "a.b"
// passes. Surrounding blanks are not looked at, so the caller trims first.
bool isPlainFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
} // namespace

// ---------------------------------------------------------------- folder picker

TFrm_SelectDirectory::TFrm_SelectDirectory(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm_SelectDirectory"));
    setWindowTitle(QStringLiteral("Verzeichnis auswählen"));
    setFont(formFont());
    auto *layout = new QVBoxLayout(this);
    cbxDirectoryType = new QComboBox(this);
    cbxDirectoryType->addItems({QStringLiteral("Schulverzeichnis"), QStringLiteral("Privatverzeichnis")});
    layout->addWidget(cbxDirectoryType);
    lblDir = new QLabel(QStringLiteral("Verzeichnis:"), this);
    layout->addWidget(lblDir);
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The tree cannot rename or delete anything; new folders are made through QDir in
    // createSubFolder().
    FModel->setReadOnly(true);
    tvDir = new QTreeView(this);
    tvDir->setModel(FModel);
    for (int c = 1; c < FModel->columnCount(); ++c)
        tvDir->hideColumn(c);
    tvDir->header()->hide();
    tvDir->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDir->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(tvDir, 1);
    auto *bottom = new QWidget(this);
    // This strip has no layout. Its buttons are placed by hand, here and in resizeEvent(), and
    // with 8 pixels above and a height of 25 they fit into 40.
    bottom->setFixedHeight(40);
    bntNewDir = new QPushButton(QStringLiteral("Neues Verzeichnis"), bottom);
    Button1 = new QPushButton(QStringLiteral("OK"), bottom);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), bottom);
    bntNewDir->setGeometry(0, 8, bntNewDir->sizeHint().width(), 25);
    Button1->resize(75, 25);
    Button2->resize(75, 25);
    layout->addWidget(bottom);

    // Must come after setModel(), which gives the view a new selection model; a connection to the
    // earlier one would stay silent.
    connect(tvDir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &idx) {
                lblDir->setText(QStringLiteral("Verzeichnis: ") +
                                QDir::toNativeSeparators(FModel->filePath(idx)));
            });
    connect(cbxDirectoryType, &QComboBox::currentIndexChanged, this, &TFrm_SelectDirectory::kindChanged);
    connect(bntNewDir, &QPushButton::clicked, this, &TFrm_SelectDirectory::bntNewDirClick);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
    // Defaults for the two kinds, which setKindFolders() can replace.
    FSchoolFolder = util::GetGroupDir();
    FPrivateFolder = util::GetPrivateDir();
    resize(426, 293);
}

TFrm_SelectDirectory::~TFrm_SelectDirectory() = default;

void TFrm_SelectDirectory::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // OK ends 15 pixels left of the middle, Abbrechen starts 15 pixels right of it.
    const int middle = Button1->parentWidget()->width() / 2;
    // On a narrow window the pair moves right of the new-folder button.
    const int shift = std::max(0, bntNewDir->geometry().right() + 10 - (middle - 15 - Button1->width()));
    // With a strip 404 wide the middle is 202 and OK would start at 112. If the new-folder
    // button's right() is 109, the shift is 109 + 10 - 112 = 7, so OK starts at 119 and Abbrechen
    // at 224, still 30 pixels apart. In a wide window the shift is 0.
    Button1->move(middle - 15 - Button1->width() + shift, 8);
    Button2->move(middle + 15 + shift, 8);
}

// Stores the paths without touching the tree; they take effect at the next change of kind.
void TFrm_SelectDirectory::setKindFolders(const QString &schoolFolder, const QString &privateFolder)
{
    FSchoolFolder = schoolFolder;
    FPrivateFolder = privateFolder;
}

void TFrm_SelectDirectory::kindChanged(int index)
{
    // Index 1 is the private folder and any other index the school folder. An empty path leaves
    // the tree as it is.
    const QString folder = index == 1 ? FPrivateFolder : FSchoolFolder;
    if (!folder.isEmpty())
        setRootDirectory(folder);
}

void TFrm_SelectDirectory::setRootDirectory(const QString &folder)
{
    const QString path = QDir::fromNativeSeparators(folder);
    // A folder that does not exist leaves root, tree and label unchanged.
    if (!QDir(path).exists())
        return;
    FRoot = QDir(path).absolutePath();
    // setRootPath() makes the model load the folder and returns its index, which then becomes the
    // top of the visible tree.
    tvDir->setRootIndex(FModel->setRootPath(FRoot));
    lblDir->setText(QStringLiteral("Verzeichnis: ") + QDir::toNativeSeparators(FRoot));
}

void TFrm_SelectDirectory::setDirectory(const QString &folder)
{
    const QString path = QDir(QDir::fromNativeSeparators(folder)).absolutePath();
    const QModelIndex idx = FModel->index(path);
    // A path the model does not know changes neither selection nor label.
    if (!idx.isValid())
        return;
    tvDir->setCurrentIndex(idx);
    tvDir->scrollTo(idx);
    // Set here as well because currentChanged is not emitted when the index was already current,
    // for instance after setRootDirectory() has put the root into the label.
    lblDir->setText(QStringLiteral("Verzeichnis: ") + QDir::toNativeSeparators(path));
}

QString TFrm_SelectDirectory::Directory() const
{
    const QModelIndex idx = tvDir->currentIndex();
    // Without a selection the root counts as chosen. The path uses forward slashes in both cases.
    return idx.isValid() ? FModel->filePath(idx) : FRoot;
}

bool TFrm_SelectDirectory::bntNewDirClick()
{
    QString name;
    if (!ui::askText(this, QStringLiteral("Neues Verzeichnis"), QStringLiteral("Verzeichnisnamen eingeben"),
                     name))
        return false;
    return createSubFolder(name);
}

bool TFrm_SelectDirectory::createSubFolder(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    QString base = Directory();
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString path = base + QLatin1Char('/') + trimmed;
    // A typed name is one folder below the selected one, never a path elsewhere.
    if (!isPlainFolderName(trimmed)) {
        ui::plainErrorBox(QStringLiteral("Verzeichnis konnte nicht angelegt werden"));
        return false;
    }
    // An existing folder is refused without a message, and the selection stays where it was.
    if (QDir(path).exists())
        return false;
    if (!QDir().mkpath(path)) {
        ui::plainErrorBox(QStringLiteral("Verzeichnis konnte nicht angelegt werden"));
        return false;
    }
    // Selects the new folder, so that a following OK returns it.
    setDirectory(path);
    return true;
}

// ---------------------------------------------------------------- file-name mask

namespace {
const QString kMaskHelp = QStringLiteral(
    "Konstruieren Sie die Ausgabedateimaske, indem Sie Merkmale mit der Maus aus der mittleren Liste in die "
    "Liste \"Verzeichnisse\" (Unterordner) oder \"Dateiname\" (Bestandteile des Dateinamens) ziehen. Mit den "
    "Pfeilknöpfen ändern Sie die Reihenfolge. Die Bestandteile des Dateinamens werden durch \"_\" getrennt.");
}

// One table serves for reading a mask, building it and filling the middle list in this order. Keys
// must be lower case, because fillFromMask() lowers what it reads. Labels must be unique, because
// the lists hold nothing but the label and keyOfLabel() takes the first match.
const QList<QPair<QString, QString>> &TfrmFilemask::maskItems()
{
    static const QList<QPair<QString, QString>> items{
        {QStringLiteral("d"), QStringLiteral("Datum")},
        {QStringLiteral("f"), QStringLiteral("Dateiname")},
        {QStringLiteral("g"), QStringLiteral("Gruppenmerkmal")},
        {QStringLiteral("j"), QStringLiteral("ASD-Jahrgang")},
        {QStringLiteral("ab"), QStringLiteral("Abschnitt")},
        {QStringLiteral("kl"), QStringLiteral("Klasse")},
        {QStringLiteral("nv"), QStringLiteral("Name, Vorname")},
        {QStringLiteral("nvgd"), QStringLiteral("Name, Vorname, Geburtsdatum")},
        {QStringLiteral("sj"), QStringLiteral("Schuljahr")},
        {QStringLiteral("in"), QStringLiteral("Anfangsbuchstabe")},
        {QStringLiteral("z"), QStringLiteral("Uhrzeit")},
    };
    return items;
}

QString TfrmFilemask::keyOfLabel(const QString &label)
{
    for (const auto &[key, text] : maskItems())
        if (text == label)
            return key;
    return QString();
}

TfrmFilemask::TfrmFilemask(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilemask"));
    setWindowTitle(QStringLiteral("Dateimaske"));
    setFont(formFont());
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(kMaskHelp, this);
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(64);
    layout->addWidget(Memo1);
    auto *lists = new QGridLayout;
    auto makeList = [this](const QString &name) {
        auto *l = new QListWidget(this);
        l->setObjectName(name);
        l->setAcceptDrops(true);
        // Drag and drop events arrive at the viewport rather than at the list itself, which is
        // also why the event filter sits there.
        l->viewport()->setAcceptDrops(true);
        return l;
    };
    DirListbox = makeList(QStringLiteral("DirListbox"));
    SrcListbox = makeList(QStringLiteral("SrcListbox"));
    FileListbox = makeList(QStringLiteral("FileListbox"));
    // Installed after all three lists exist, because eventFilter() goes through all three pointers
    // at each event.
    for (QListWidget *l : {DirListbox, SrcListbox, FileListbox})
        l->viewport()->installEventFilter(this);
    auto makeButton = [this](Qt::ArrowType arrow) {
        auto *b = new QToolButton(this);
        b->setArrowType(arrow);
        return b;
    };
    SpeedButton1 = makeButton(Qt::UpArrow);
    SpeedButton2 = makeButton(Qt::DownArrow);
    SpeedButton3 = makeButton(Qt::UpArrow);
    SpeedButton4 = makeButton(Qt::DownArrow);
    lists->addWidget(new QLabel(QStringLiteral("Verzeichnisse"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Merkmale"), this), 0, 2);
    lists->addWidget(new QLabel(QStringLiteral("Dateiname"), this), 0, 3);
    auto *leftButtons = new QVBoxLayout;
    leftButtons->addStretch();
    leftButtons->addWidget(SpeedButton1);
    leftButtons->addWidget(SpeedButton2);
    leftButtons->addStretch();
    auto *rightButtons = new QVBoxLayout;
    rightButtons->addStretch();
    rightButtons->addWidget(SpeedButton3);
    rightButtons->addWidget(SpeedButton4);
    rightButtons->addStretch();
    lists->addWidget(DirListbox, 1, 0);
    lists->addLayout(leftButtons, 1, 1);
    lists->addWidget(SrcListbox, 1, 2);
    lists->addWidget(FileListbox, 1, 3);
    lists->addLayout(rightButtons, 1, 4);
    layout->addLayout(lists, 1);
    Edit1 = new QLineEdit(this);
    layout->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { moveSelected(DirListbox, -1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { moveSelected(DirListbox, 1); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { moveSelected(FileListbox, -1); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { moveSelected(FileListbox, 1); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Fills the middle list with all features, so the dialog is usable even without a call to
    // setDateimaske().
    fillFromMask(QString());
    resize(561, 298);
}

TfrmFilemask::~TfrmFilemask() = default;

QString TfrmFilemask::Dateimaske() const
{
    // Text typed by hand is returned as it stands, without being checked against the known keys.
    return Edit1->text();
}

void TfrmFilemask::setDateimaske(const QString &mask)
{
    fillFromMask(mask);
}

void TfrmFilemask::fillFromMask(const QString &mask)
{
    // All lists start afresh, since features are taken out of the full middle list as the mask is
    // read.
    SrcListbox->clear();
    DirListbox->clear();
    FileListbox->clear();
    for (const auto &item : maskItems())
        SrcListbox->addItem(item.second);
    // The last backslash parts folders from file name. "<sj>\<kl>\<nv>_<d>" puts Schuljahr and
    // Klasse into the folder list, the name and the date into the file list, and leaves seven of
    // the eleven features in the middle. Without a backslash the whole mask is the file name.
    const int lastSlash = int(mask.lastIndexOf(QLatin1Char('\\')));
    const QString folderPart = lastSlash >= 0 ? mask.left(lastSlash) : QString();
    const QString filePart = lastSlash >= 0 ? mask.mid(lastSlash + 1) : mask;
    // Collects the keys between angle brackets. Text outside them is passed over, and an opening
    // bracket without a closing one ends the search.
    auto take = [this](const QString &part, QListWidget *target) {
        int pos = 0;
        while (true) {
            const int open = int(part.indexOf(QLatin1Char('<'), pos));
            if (open < 0)
                break;
            const int close = int(part.indexOf(QLatin1Char('>'), open + 1));
            if (close < 0)
                break;
            const QString key = part.mid(open + 1, close - open - 1).toLower();
            for (const auto &[k, label] : maskItems()) {
                if (k != key)
                    continue;
                const auto found = SrcListbox->findItems(label, Qt::MatchExactly);
                // A key that occurs a second time finds its label already gone from the middle
                // list and is skipped, so a feature stands in one list at a time.
                if (!found.isEmpty()) {
                    delete SrcListbox->takeItem(SrcListbox->row(found.first()));
                    target->addItem(label);
                }
            }
            pos = close + 1;
        }
    };
    take(folderPart, DirListbox);
    take(filePart, FileListbox);
    // Shows the mask as given, including separators and unknown keys that the lists cannot
    // represent. They last until the next list change, when buildMask() replaces the text.
    Edit1->setText(mask);
}

QStringList TfrmFilemask::labels(const QListWidget *list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Each folder key ends with a backslash and each file key with an underscore, the last of which is
// cut. Schuljahr as folder with Klasse and Datum as file name gives "<sj>\<kl>_<d>". With an empty
// file list the mask keeps its final backslash, so reading it back returns all keys to the folder
// list.
QString TfrmFilemask::buildMask() const
{
    QString mask;
    for (const QString &label : labels(DirListbox))
        mask += QLatin1Char('<') + keyOfLabel(label) + QStringLiteral(">\\");
    for (const QString &label : labels(FileListbox))
        mask += QLatin1Char('<') + keyOfLabel(label) + QStringLiteral(">_");
    if (mask.endsWith(QLatin1Char('_')))
        mask.chop(1);
    return mask;
}

// Asked while hovering and again by moveItem(), so the cursor shows what a drop will do. The
// source is null when the press hit no item. Within one list the arrow buttons change the order,
// and the key "g" is not taken as a folder.
bool TfrmFilemask::acceptsDrop(QListWidget *source, QListWidget *target, const QString &key) const
{
    if (!source || source == target)
        return false;
    return !(target == DirListbox && key == QLatin1String("g"));
}

bool TfrmFilemask::moveItem(QListWidget *source, int row, QListWidget *target)
{
    if (!source || row < 0 || row >= source->count())
        return false;
    // The text is copied before the item is deleted below; the target gets a new item at its end.
    const QString label = source->item(row)->text();
    if (!acceptsDrop(source, target, keyOfLabel(label)))
        return false;
    delete source->takeItem(row);
    target->addItem(label);
    Edit1->setText(buildMask());
    return true;
}

void TfrmFilemask::moveSelected(QListWidget *list, int delta)
{
    const int row = list->currentRow();
    const int to = row + delta;
    // The row needs its own test: without a selection it is -1, and a step of 1 would give the
    // valid target 0. At either end of the list nothing moves.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(to, item);
    list->setCurrentRow(to);
    Edit1->setText(buildMask());
}

// Runs the drag in stages: a press remembers list, row, key and position, a move starts the drag,
// enter and move events accept or refuse the target, and the drop moves the item. Events of other
// objects go to the base class.
bool TfrmFilemask::eventFilter(QObject *watched, QEvent *event)
{
    QListWidget *list = nullptr;
    for (QListWidget *l : {DirListbox, SrcListbox, FileListbox})
        if (watched == l->viewport())
            list = l;
    if (!list)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        QListWidgetItem *item = list->itemAt(me->position().toPoint());
        FDragItem = item ? list->row(item) : -1;
        FDragName = item ? keyOfLabel(item->text()) : QString();
        FDragSource = item ? list : nullptr;
        FDragStart = me->position().toPoint();
        // The press is not consumed, so the list still selects the item for the arrow buttons.
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A drag needs the left button and a distance of 5 pixels, counted as horizontal plus
        // vertical: 3 and 2 start it, 2 and 2 do not. A slightly shaky click thus stays a click.
        if (FDragSource == list && FDragItem >= 0 && (me->buttons() & Qt::LeftButton) &&
            (me->position().toPoint() - FDragStart).manhattanLength() >= 5) {
            auto *drag = new QDrag(list);
            auto *mime = new QMimeData;
            // The format marks the drag as one of ours; the drop does not read the data but uses
            // the remembered source and row.
            mime->setData(QStringLiteral("application/x-tessil-maskitem"), FDragName.toUtf8());
            drag->setMimeData(mime);
            // exec() returns after the drop has been handled, so the remembered source and row
            // must stay valid until then and are cleared below.
            drag->exec(Qt::MoveAction);
            FDragItem = -1;
            FDragSource = nullptr;
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Covers both cases, as QDragEnterEvent derives from QDragMoveEvent.
        auto *de = static_cast<QDragMoveEvent *>(event);
        if (de->mimeData()->hasFormat(QStringLiteral("application/x-tessil-maskitem")) &&
            acceptsDrop(FDragSource, list, FDragName))
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(event);
        if (moveItem(FDragSource, FDragItem, list))
            de->acceptProposedAction();
        // Consumed even when refused, so that the list widget's own drop handling does not run as
        // well.
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- functions

namespace ui {

// The folder is both the starting point and the result, and it changes only when true is returned.
// With a modal answerer set, that supplies the path and neither the file dialog nor okLabel is
// used.
bool BrowseForFolder(const QString &title, const QString &okLabel, QString &folder)
{
    QString chosen;
    if (hasModalAnswerer()) {
        chosen = askExistingDirectory(nullptr, title, folder);
    } else {
        QFileDialog dlg(QApplication::activeWindow(), title, folder);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        if (!okLabel.isEmpty())
            dlg.setLabelText(QFileDialog::Accept, okLabel);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool SelectDirectoryDialog(const QString &root, const QString &rootCaption, QString &folder, int kindIndex)
{
    TFrm_SelectDirectory dlg;
    dlg.cbxDirectoryType->setVisible(kindIndex >= 0);
    if (kindIndex >= 0) {
        // Without the blocker, setting the index could fire kindChanged() and load the stored
        // folder of that kind before the root passed in is set.
        const QSignalBlocker block(dlg.cbxDirectoryType);
        dlg.cbxDirectoryType->setCurrentIndex(std::min(kindIndex, 1));
    }
    dlg.setRootDirectoryText(rootCaption);
    if (!root.isEmpty())
        dlg.setRootDirectory(root);
    // Comes after the root, because setRootDirectory() writes the root into the label and this
    // call replaces it with the selected folder.
    if (!folder.isEmpty())
        dlg.setDirectory(folder);
    if (execModal(&dlg) != 1)
        return false;
    folder = dlg.Directory();
    return true;
}

QString FileMaskDialog(const QString &mask)
{
    TfrmFilemask dlg(QApplication::activeWindow());
    dlg.setDateimaske(mask);
    // A cancel and an emptied mask confirmed with OK both reach the caller as an empty string.
    if (execModal(&dlg) != 1)
        return QString();
    return dlg.Dateimaske();
}

} // namespace ui
