/*
 * Decodes the stored Base64 photos of a student list and writes each to a folder. Ausfuehren
 * checks the settings, then for each row reads the photo, decodes it, asks DateiName for a name
 * and saves the bytes. Ordner and Schema must be set before the call. Fehler explains a false
 * result, while Geschrieben and Uebersprungen record what happened to photos that could be
 * decoded.
 */
#include "exports/weitere/fotosexport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "exports/weitere/listenlauf.h"
#include "core/util/base64converter.h"
#include "core/util/textfunctions.h"

namespace fotosexport_detail {

// A missing column gives an empty text, so building a name never fails on the list's layout.
QString text(const db::Dataset &l, const char *name)
{
    const db::Field *f = l.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

} // namespace fotosexport_detail

// The position is the value of Schema, so the order must agree with the switch in DateiName and
// the range check in Ausfuehren.
const QStringList &TFotosExport::Schemata()
{
    static const QStringList l = {QStringLiteral("Nachname, Vorname, Klasse"),
                                  QStringLiteral("Nachname, Vorname, Geburtsdatum"), QStringLiteral("ID")};
    return l;
}

QString TFotosExport::DateiName(const db::Dataset &liste) const
{
    using fotosexport_detail::text;
    QString n;
    switch (Schema) {
    case 0:
        // Passing all three texts in one arg call replaces them in a single pass, so a "%2" inside
        // a name stays as it is.
        n = QStringLiteral("%1_%2_%3").arg(text(liste, "Name"), text(liste, "Vorname"), text(liste, "Klasse"));
        break;
    case 1:
        n = QStringLiteral("%1_%2_%3").arg(text(liste, "Name"), text(liste, "Vorname"), text(liste, "Geburtsdatum"));
        break;
    case 2:
        n = text(liste, "ID");
        break;
    default:
        return {};
    }
    n = SanitizeFileName(n);
    // Checked after cleaning, because the cleaned text is what would reach the file system.
    if (n.trimmed().isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return {};
    return n + QStringLiteral(".jpg");
}

bool TFotosExport::Ausfuehren(db::Dataset &liste)
{
    using namespace fotosexport_detail;
    Fehler.clear();
    Geschrieben.clear();
    Uebersprungen.clear();
    if (Schema < 0 || Schema > 2) {
        Fehler = QStringLiteral("Bitte wählen Sie aus, wie die Dateinamen erzeugt werden sollen.");
        return false;
    }
    if (Ordner.trimmed().isEmpty() || !QFileInfo(Ordner).isDir()) {
        Fehler = QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(Ordner);
        return false;
    }
    if (!FConn) {
        Fehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    const QDir ordner(Ordner);
    // Created after the setting checks, so a refused call leaves the list's position and controls
    // alone.
    TListenLauf lauf(liste);
    if (!liste.isActive())
        return true;
    QSet<QString> vergeben; // lower case: the file systems of the schools ignore case
    auto st = FConn->prepare(QStringLiteral("select FotoBase64 from SchuelerFotos where Schueler_ID=:SID"));
    if (!st) {
        Fehler = FConn->lastErrorText();
        return false;
    }
    TBase64Converter conv;
    const int max = liste.recordCount();
    int pos = 0;
    for (liste.first(); !liste.eof(); liste.next()) {
        if (Fortschritt)
            Fortschritt(++pos, max);
        const QString id = text(liste, "ID");
        st->reset();
        st->bind(QStringLiteral("SID"), id.toLongLong());
        if (!st->exec()) {
            Fehler = st->error().message;
            return false;
        }
        // A student without a photo is passed over without an entry in Uebersprungen; so is one
        // whose photo cannot be decoded.
        if (!st->next() || st->value(0).isNull())
            continue;
        const QByteArray b64 = st->value(0).toString().toLatin1();
        // One converter serves all students, so it is reset before each photo. The decoded bytes
        // are taken out before the second reset.
        conv.Reset();
        conv.SourceStream().write(b64);
        const bool ok = conv.Decode();
        const QByteArray bytes = ok ? conv.DestinationStream().data() : QByteArray();
        conv.Reset();
        if (bytes.isEmpty())
            continue;
        QString name = DateiName(liste);
        if (name.isEmpty()) {
            Uebersprungen << QStringLiteral("Schüler %1: kein gültiger Dateiname").arg(id);
            continue;
        }
        // Two students of equal name and class would overwrite each other's photo.
        if (vergeben.contains(name.toLower()))
            name = name.chopped(4) + QLatin1Char('_') + id + QStringLiteral(".jpg");
        // The final name is recorded, with the ID if one was added: a second "A_B_5a.jpg" for ID
        // 17 becomes "A_B_5a_17.jpg". Cutting 4 characters relies on DateiName ending in ".jpg".
        vergeben.insert(name.toLower());
        // QSaveFile replaces the target only on commit, so a failed write leaves an older photo of
        // that name intact.
        QSaveFile f(ordner.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            Fehler = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(ordner.filePath(name)), f.errorString());
            return false;
        }
        QFile::setPermissions(ordner.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Geschrieben << name;
    }
    return true;
}
