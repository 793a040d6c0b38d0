/*
 * Copies files dropped on a student's document tree into his folder and, on request, brings that
 * folder in line with the name the folder mask now gives. The two free functions do the disk and
 * database work and ask the user through callbacks, so they hold no dialogs; the page supplies the
 * callbacks and shows the messages. Zeigen() hooks the page into the tree's viewport as an event
 * filter, and a drop then runs through the chosen folder into DateienAblegen. The button's action
 * gathers the current student's fields, calls DokumentenOrdnerAktualisieren and has the card show
 * the documents again.
 */
#include "mainwindow/card/dokumentablage.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/dokumentenordner.h"
#include "mainwindow/schuelerkartei.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Inside or equal to the folder, after resolving links.
bool ablageLiegtIn(const QString &pfad, const QString &ordner)
{
    // canonicalFilePath() is empty for a path that does not exist, so both must be on disk. The
    // slash in the prefix test keeps a sibling out: "/dok/Meier2" starts with "/dok/Meier" but not
    // with "/dok/Meier/".
    const QString p = QFileInfo(pfad).canonicalFilePath();
    const QString o = QFileInfo(ordner).canonicalFilePath();
    return !p.isEmpty() && !o.isEmpty() && (p == o || p.startsWith(o + QLatin1Char('/')));
}

} // namespace

// Handles the files one by one: a failure is noted in Fehler and the loop goes on, so a single bad
// file does not stop the rest. Existing targets the callback refuses go to Uebersprungen, and
// Kopiert holds target paths, not sources. A file dropped onto itself appears in none of the
// lists.
TAblageErgebnis DateienAblegen(const QStringList &dateien, const QString &zielordner,
                               const QString &schuelerOrdner,
                               const std::function<bool(const QString &ziel)> &ueberschreiben)
{
    TAblageErgebnis r;
    if (!QFileInfo(zielordner).isDir() || !ablageLiegtIn(zielordner, schuelerOrdner)) {
        r.Fehler << QStringLiteral("Der Ordner \"%1\" liegt nicht im Dokumentenordner des Schülers.")
                        .arg(zielordner);
        return r;
    }
    const QString ordner = QFileInfo(zielordner).canonicalFilePath();
    for (const QString &quelle : dateien) {
        const QFileInfo qi(quelle);
        const QString name = qi.fileName();
        const QString ziel = ordner + QLatin1Char('/') + name;
        const QString fehler = QStringLiteral("Die Datei \"%1\" konnte nicht nach \"%2\" kopiert werden")
                                   .arg(quelle, zielordner);
        // A path ending in a slash has an empty file name, and isFile() turns away folders and
        // missing sources, so folders are not copied recursively.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !qi.isFile()) {
            r.Fehler << fehler;
            continue;
        }
        if (QFileInfo(qi.canonicalFilePath()) == QFileInfo(ziel))
            continue; // dropped onto itself
        const QFileInfo zi(ziel);
        // exists() follows a link and is false when its target is gone; isSymLink() catches such a
        // dangling link, which would still occupy the name.
        if (zi.exists() || zi.isSymLink()) {
            if (!ueberschreiben(ziel)) {
                r.Uebersprungen << ziel;
                continue;
            }
            // a link is removed itself, never what it points to
            if (zi.isDir() && !zi.isSymLink()) {
                r.Fehler << fehler;
                continue;
            }
        }
        // copy beside the target first, so a failed copy leaves the existing file as it was
        const QString neu = ordner + QStringLiteral("/.") + name + QStringLiteral(".tessil-neu");
        // QFile::copy does not overwrite, so a temporary file left by an interrupted run would
        // make this copy fail.
        QFile::remove(neu);
        if (!QFile::copy(quelle, neu)) {
            r.Fehler << fehler;
            continue;
        }
        // QFile::rename does not replace an existing file either, so the old target has to go
        // first. If it cannot be removed, the temporary copy is cleared away and the old file
        // stays.
        if ((zi.exists() || zi.isSymLink()) && !QFile::remove(ziel)) {
            QFile::remove(neu);
            r.Fehler << fehler;
            continue;
        }
        if (!QFile::rename(neu, ziel)) {
            QFile::remove(neu);
            r.Fehler << fehler;
            continue;
        }
        r.Kopiert << ziel;
    }
    return r;
}

// Stores and renames in an order that keeps record and disk together: the UPDATE runs inside a
// transaction, then the folder is renamed, then the commit follows. A failed rename leaves the
// transaction uncommitted, and a failed commit renames the folder back. The callback is asked only
// when the old folder exists, before anything is written.
TOrdnerAktualisierung
DokumentenOrdnerAktualisieren(db::Connection &conn, const QString &hauptverzeichnis, const QString &maske,
                              const TDokumentenSchueler &s, const QString &abschnitt,
                              const QString &schuljahr,
                              const std::function<bool(const QString &alt, const QString &neu)> &umbenennen)
{
    TOrdnerAktualisierung r;
    const TDokumentenOrdner ordner(hauptverzeichnis, maske);
    TDokumentenOrdnerErgebnis e = ordner.Ermitteln(conn, s, abschnitt, schuljahr);
    if (!e.ok || e.ohneOrdner) {
        r.ok = e.ok;
        r.Meldung = e.Meldung;
        return r;
    }
    r.Ordner = e.Ordner;
    r.Angelegt = e.Angelegt;
    if (!e.HinweisZeigen) {
        r.ok = true;
        return r;
    }
    // the stored folder differs from the mask's
    const QString root = ordner.Hauptverzeichnis();
    // The record keeps the path relative to the main directory, with backslashes. With the root
    // "D:/Dok" (6 characters) and the expected folder "D:/Dok/6a/Meier", mid(7) gives "6a/Meier",
    // stored as "6a\Meier".
    QString relativ = e.ErwarteterOrdner.mid(root.size() + 1);
    relativ.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool altDa = QFileInfo(e.Ordner).isDir();
    // Two existing folders are not merged; the record keeps pointing at the old one.
    if (altDa && QFileInfo::exists(e.ErwarteterOrdner)) {
        r.Meldung = QStringLiteral("Der Ordner \"%1\" existiert schon; \"%2\" wurde nicht umbenannt.")
                        .arg(e.ErwarteterOrdner, e.Ordner);
        return r;
    }
    // Declining is a valid outcome, not an error: r.Ordner still names the old folder and the
    // record is unchanged.
    if (altDa && !umbenennen(e.Ordner, e.ErwarteterOrdner)) {
        r.ok = true;
        return r;
    }
    db::Transaction t(conn);
    if (!conn.execute(QStringLiteral("UPDATE Schueler SET Dokumentenverzeichnis=? WHERE ID=?"),
                      {relativ, s.ID})) {
        r.Meldung = QStringLiteral("Der Dokumentenordner konnte nicht gespeichert werden: %1")
                        .arg(conn.lastErrorText());
        return r;
    }
    if (altDa) {
        // A rename does not create missing parents. For a move from "5a/Meier" to "6a/Meier", the
        // folder "6a" must exist first.
        QDir().mkpath(QFileInfo(e.ErwarteterOrdner).absolutePath());
        if (!QDir().rename(e.Ordner, e.ErwarteterOrdner)) {
            r.Meldung = QStringLiteral("Der Ordner \"%1\" konnte nicht in \"%2\" umbenannt werden.")
                            .arg(e.Ordner, e.ErwarteterOrdner);
            return r; // the transaction rolls back
        }
        r.Umbenannt = true;
    }
    if (!t.commit()) {
        if (r.Umbenannt)
            QDir().rename(e.ErwarteterOrdner, e.Ordner);
        r.Umbenannt = false;
        r.Meldung = conn.lastErrorText();
        return r;
    }
    r.Ordner = e.ErwarteterOrdner;
    // With no old folder there was nothing to rename, so the new one is created here, but only for
    // status 2 or 6 and a student not marked deleted. For others just the new path is stored.
    if (!altDa && (s.Status == 2 || s.Status == 6) && !s.Geloescht)
        r.Angelegt = QDir().mkpath(r.Ordner);
    r.ok = true;
    return r;
}

// ---------------------------------------------------------------- page

TDokumentenSeite::TDokumentenSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlDokVerwBefehle"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    Act_DokVerwAktualisieren = new QAction(QStringLiteral("Verzeichnis aktualisieren"), this);
    // no object name: the card switches the window's action of that name by the open page
    auto *knopf = new QToolButton(this);
    knopf->setObjectName(QStringLiteral("btnDokVerwAktualisieren"));
    knopf->setToolButtonStyle(Qt::ToolButtonTextOnly);
    knopf->setDefaultAction(Act_DokVerwAktualisieren);
    lay->addWidget(knopf);
    lay->addStretch(1);
    connect(Act_DokVerwAktualisieren, &QAction::triggered, this,
            &TDokumentenSeite::Act_DokVerwAktualisierenExecute);
}

void TDokumentenSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
}

// May run many times: comparing the viewport with m_ziel installs the filter once per tree. The
// viewport is watched, not the tree, because a scroll area receives its drag and drop events
// there.
void TDokumentenSeite::Zeigen()
{
    // the card builds its tree on the first showing
    if (!m_kartei || !m_kartei->tvDokumente || m_ziel == m_kartei->tvDokumente->viewport())
        return;
    m_ziel = m_kartei->tvDokumente->viewport();
    m_kartei->tvDokumente->setAcceptDrops(true);
    m_kartei->tvDokumente->setDropIndicatorShown(true);
    m_ziel->installEventFilter(this);
}

// An empty result means there is no place to drop to: no card, no tree, another kind of model, or
// a tree that was hidden explicitly.
QString TDokumentenSeite::wurzel() const
{
    QTreeView *tv = m_kartei ? m_kartei->tvDokumente : nullptr;
    auto *model = tv ? qobject_cast<QFileSystemModel *>(tv->model()) : nullptr;
    if (!model || tv->isHidden())
        return {};
    return model->filePath(tv->rootIndex());
}

QString TDokumentenSeite::GewaehlterOrdner() const
{
    const QString root = wurzel();
    QTreeView *tv = m_kartei ? m_kartei->tvDokumente : nullptr;
    if (root.isEmpty() || !tv)
        return root;
    // A non-empty root shows that wurzel() has already found this model to be a QFileSystemModel,
    // so the static cast holds.
    auto *model = static_cast<QFileSystemModel *>(tv->model());
    const QModelIndex i = tv->currentIndex();
    if (!i.isValid())
        return root;
    const QFileInfo fi(model->filePath(i));
    // A selected file stands for the folder it lies in: "/dok/Meier/brief.pdf" gives "/dok/Meier".
    return fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
}

TAblageErgebnis TDokumentenSeite::DateienFallenLassen(const QStringList &dateien)
{
    const QString root = wurzel();
    if (root.isEmpty())
        return {};
    // The tree's root is passed as the outer limit, so a chosen folder that is a link leading out
    // of it is refused.
    const TAblageErgebnis r = DateienAblegen(dateien, GewaehlterOrdner(), root, [](const QString &ziel) {
        return ui::MessageDialog(
                   QStringLiteral("Die Datei \"%1\" existiert schon. Soll sie überSchrieben werden?")
                       .arg(ziel),
                   ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
    });
    for (const QString &f : r.Fehler)
        ui::MessageDialog(f, ui::mtError, ui::mbOK);
    return r;
}

bool TDokumentenSeite::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ziel)
        return TKarteiSeitenInhalt::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types. Returning
        // true keeps the tree's own drag handling from deciding afterwards.
        auto *d = static_cast<QDragMoveEvent *>(event);
        if (d->mimeData()->hasUrls() && !wurzel().isEmpty())
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *d = static_cast<QDropEvent *>(event);
        QStringList dateien;
        for (const QUrl &u : d->mimeData()->urls())
            if (u.isLocalFile())
                dateien << u.toLocalFile();
        // the item under the drop point is the target folder
        QTreeView *tv = m_kartei->tvDokumente;
        // The filter watches the viewport, so the event position is already in the coordinates
        // indexAt() expects. Over empty space the current item stays, and its folder takes the
        // files.
        const QModelIndex i = tv->indexAt(d->position().toPoint());
        if (i.isValid())
            tv->setCurrentIndex(i);
        d->acceptProposedAction();
        DateienFallenLassen(dateien);
        return true;
    }
    return TKarteiSeitenInhalt::eventFilter(watched, event);
}

void TDokumentenSeite::Act_DokVerwAktualisierenExecute()
{
    if (!m_kartei || !DM1 || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty())
        return;
    if (!m_kartei->Eingabe().darf(11)) {
        // the folder is the student's record: without the right the user learns why nothing moved
        ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
        return;
    }
    db::Query *q = DM1->qrySchueler;
    // A field the query does not contain yields an empty string instead of an error.
    auto text = [q](const char *n) {
        const db::Field *f = q->findField(QString::fromLatin1(n));
        return f ? f->asString() : QString();
    };
    TDokumentenSchueler s;
    s.ID = q->fieldByName(QStringLiteral("ID"))->asInteger();
    s.Name = text("Name");
    s.Vorname = text("Vorname");
    s.Klasse = text("Klasse");
    s.Jahrgang = text("ASDJahrgang");
    if (const db::Field *g = q->findField(QStringLiteral("Geburtsdatum")))
        s.Geburtsdatum = g->asDate();
    s.Dokumentenverzeichnis = text("Dokumentenverzeichnis");
    s.Status = text("Status").toInt();
    s.Geloescht = text("Geloescht") == QLatin1String("+");
    const QString abschnitt = EigeneSchuleObj ? QString::number(EigeneSchuleObj->AktAbschnitt()) : QString();
    const QString jahr = EigeneSchuleObj ? QString::number(EigeneSchuleObj->AktSchuljahr()) : QString();
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    const QString haupt = u.DokumentenHauptverzeichnis.trimmed();
    // Backslashes are turned round for the test only; haupt itself is passed on as entered.
    if (haupt.isEmpty() || !QDir::isAbsolutePath(QString(haupt).replace(QLatin1Char('\\'), QLatin1Char('/'))))
        return; // the card has said so already
    const TOrdnerAktualisierung r = DokumentenOrdnerAktualisieren(
        *DM1->connection(), haupt, u.DokumentenDateimaske, s, abschnitt, jahr,
        [](const QString &alt, const QString &neu) {
            return ui::MessageDialog(
                       QStringLiteral("Soll der Ordner \"%1\" in \"%2\" umbenannt werden?").arg(alt, neu),
                       ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
        });
    if (!r.Meldung.isEmpty())
        ui::MessageDialog(r.Meldung, ui::mtError, ui::mbOK);
    // The UPDATE went directly to the table, so the current record is read again before the card
    // shows the documents.
    q->refreshRecord();
    m_kartei->DokumentenVerwaltungZeigen(false);
}

TESSIL_KARTEI_SEITE("tsDokuVerw", 0, TDokumentenSeite);

} // namespace mainwindow
