/*
 * Turns the file mask and a student's data into a folder below the main document folder, and shows
 * a folder in a tree from which its files can be opened. Ermitteln prefers the stored folder to
 * the mask's, writes the mask's to the student row when none is stored, and touches the disk last.
 * The tree opens nothing until WurzelSetzen has given it a root.
 */
#include "mainwindow/dokumentenordner.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QTreeView>

#include "core/db/connection.h"
#include "core/util/fileutils.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"
#include "students/dokumentenordnerregel.h"

namespace mainwindow {

namespace {

TDokumentenBaum::Oeffner &oeffner()
{
    // Being local to the function, the opener is ready at first use whatever the order of static
    // initialisation; it is shared by all trees.
    static TDokumentenBaum::Oeffner o;
    return o;
}

bool liegtIn(const QString &pfad, const QString &wurzel)
{
    return DokumentenPfadLiegtIn(pfad, wurzel);
}

QString ausserhalb(const QString &ordner)
{
    return QStringLiteral("Der Dokumentenordner \"%1\" liegt außerhalb des Hauptverzeichnisses der "
                          "Dokumentenverwaltung und wird nicht verwendet.")
        .arg(ordner);
}

} // namespace

// cleanPath drops the trailing slash of a folder such as "/docs/", and the m_root.size() + 1
// offsets in Ermitteln rely on that.
TDokumentenOrdner::TDokumentenOrdner(const QString &hauptverzeichnis, const QString &dateimaske)
    : m_root(QDir::cleanPath(NormalizePath(hauptverzeichnis))), m_maske(dateimaske)
{
}

TDokumentenOrdnerErgebnis TDokumentenOrdner::Ermitteln(db::Connection &conn, const TDokumentenSchueler &s,
                                                       const QString &abschnitt,
                                                       const QString &schuljahr) const
{
    TDokumentenOrdnerErgebnis r;
    QString maskenPfad;
    QString maskenOrdner;
    try {
        DateinameAusMaske(m_maske, QStringLiteral("_"), QString(), maskenPfad, maskenOrdner,
                          DokumentenOrdnerTeil(abschnitt), DokumentenOrdnerTeil(schuljahr), s.Geburtsdatum,
                          DokumentenOrdnerTeil(s.Jahrgang), DokumentenOrdnerTeil(s.Klasse),
                          DokumentenOrdnerTeil(s.Vorname), DokumentenOrdnerTeil(s.Name));
    } catch (const EUtilError &e) {
        r.Meldung = e.message();
        return r;
    }
    if (maskenOrdner.isEmpty()) {
        r.ok = true;
        r.ohneOrdner = true;
        return r;
    }
    // The part of the mask's path below its student folder.
    const QString unterhalb = maskenPfad.mid(maskenOrdner.size());

    r.ErwarteterOrdner = DokumentenPfadImHauptverzeichnis(m_root, maskenOrdner);
    if (r.ErwarteterOrdner.isEmpty()) {
        r.Meldung = ausserhalb(maskenOrdner);
        return r;
    }
    const QString gespeichert = s.Dokumentenverzeichnis.trimmed();
    r.Ordner =
        gespeichert.isEmpty() ? r.ErwarteterOrdner : DokumentenPfadImHauptverzeichnis(m_root, gespeichert);
    if (r.Ordner.isEmpty()) {
        r.Meldung = ausserhalb(gespeichert);
        return r;
    }
    // With m_root "/docs" and Ordner "/docs/7a/X", mid(6) gives "7a/X"; the mask's lower part is
    // appended and the whole is resolved against the root again, so an empty result here too means
    // outside the main folder.
    r.Pfad = unterhalb.isEmpty() ? r.Ordner
                                 : DokumentenPfadImHauptverzeichnis(m_root, r.Ordner.mid(m_root.size() + 1) +
                                                                                QLatin1Char('/') + unterhalb);
    if (r.Pfad.isEmpty()) {
        r.Meldung = ausserhalb(unterhalb);
        return r;
    }

    // A folder already stored is never overwritten, even if the mask now gives another one; that
    // case only sets HinweisZeigen below.
    if (gespeichert.isEmpty()) {
        // Windows clients share the column: the relative part with backslashes.
        QString relativ = r.Ordner.mid(m_root.size() + 1);
        relativ.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The database comes before the disk: when this update fails, no directory has been made.
        if (!conn.execute(QStringLiteral("UPDATE Schueler SET Dokumentenverzeichnis=? WHERE ID=?"),
                          {relativ, s.ID})) {
            r.Meldung = QStringLiteral("Der Dokumentenordner konnte nicht gespeichert werden: %1")
                            .arg(conn.lastErrorText());
            return r;
        }
        r.Gespeichert = true;
    }
    r.HinweisZeigen = r.Ordner != r.ErwarteterOrdner;

    // For any other status, or a deleted student, the result is still ok, so Pfad may then name a
    // folder that does not exist.
    if ((s.Status == 2 || s.Status == 6) && !s.Geloescht && !QFileInfo::exists(r.Pfad)) {
        if (!QDir().mkpath(r.Pfad)) {
            r.Meldung =
                QStringLiteral("Der Dokumentenordner \"%1\" konnte nicht angelegt werden.").arg(r.Pfad);
            return r;
        }
        r.Angelegt = true;
    }
    r.ok = true;
    return r;
}

TDokumentenBaum::TDokumentenBaum(QTreeView *view, QObject *parent)
    : QObject(parent), m_view(view), m_model(new QFileSystemModel(this))
{
    m_model->setReadOnly(true);
    m_view->setModel(m_model);
    connect(m_view, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { DokumentOeffnen(index); });
}

TDokumentenBaum::~TDokumentenBaum()
{
    // The model is a child of this object and is destroyed after this body, so a surviving view
    // lets go of it first. If the view went earlier, the QPointer is null.
    if (m_view && m_view->model() == m_model)
        m_view->setModel(nullptr);
}

void TDokumentenBaum::WurzelSetzen(const QString &ordner)
{
    m_wurzel = QDir::cleanPath(ordner);
    m_model->setRootPath(m_wurzel);
    const QModelIndex index = m_model->index(m_wurzel);
    m_view->setRootIndex(index);
    m_view->setCurrentIndex(index);
}

bool TDokumentenBaum::DokumentOeffnen(const QModelIndex &index) const
{
    return index.isValid() && DokumentOeffnen(m_model->filePath(index));
}

bool TDokumentenBaum::DokumentOeffnen(const QString &datei) const
{
    const QFileInfo fi(datei);
    // "brief.pdf" passes, while "brief" without an extension and any directory are refused.
    if (m_wurzel.isEmpty() || !fi.isFile() || fi.suffix().isEmpty())
        return false;
    // Canonical paths resolve symbolic links, so a link inside the folder that points elsewhere is
    // refused. They are empty for a path that does not exist, which also ends here.
    const QString wurzel = QFileInfo(m_wurzel).canonicalFilePath();
    if (wurzel.isEmpty() || !liegtIn(fi.canonicalFilePath(), wurzel))
        return false;
    const QUrl url = QUrl::fromLocalFile(fi.canonicalFilePath());
    return oeffner() ? oeffner()(url) : QDesktopServices::openUrl(url);
}

void TDokumentenBaum::setOeffner(Oeffner o)
{
    oeffner() = std::move(o);
}

} // namespace mainwindow
