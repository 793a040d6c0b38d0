#pragma once

// Rules of the report data module and printer that need no database: the parts of the main
// window's student statement, the ORDER BY check, the course-kind filter, subject patterns,
// the document file mask and the archive path.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace reports {

// The order used when the student statement has none (the provider adds the collation).
inline constexpr const char *DefaultStudentOrder = "order by Schueler.Name, Schueler.Vorname";

// An ORDER BY clause (with or without the leading "order by") whose every item is
// identifier[.identifier] [ASC|DESC] [COLLATE name], or Month(...)/Day(...) of such a column
// followed by an optional ASC|DESC.
bool IsValidOrderBy(const QString &clause);

struct UserStatementParts
{
    QString selectPart;  // the text before the first "where", trimmed; the whole statement without one
    QString orderPart;   // from the first "order by" on; the default order when missing or not valid
    QString idStatement; // "SELECT Schueler.ID " with the same FROM and WHERE, no order
};
UserStatementParts SplitUserStatement(const QString &sql);

struct KursartFilterValue
{
    bool exclude = false;
    QString sqlList;    // 'GK','LK'
    QString membership; // -GK-LK- (or --GK-LK- when excluding)
};
// Nothing when an item holds anything but letters and digits.
std::optional<KursartFilterValue> ParseKursartFilter(const QString &value);

// Subject code against a comma list of patterns ("D#", "M*K", "%E", plain codes).
bool FachPasstZuMuster(const QString &fachKrz, const QString &muster);

// Values of the file-mask placeholders for one student.
struct MaskStudent
{
    QString name;
    QString vorname;
    QDate geburtsdatum;
    QString asdJahrgang;
    QString klasse;
};
QHash<QString, QString> FileMaskValues(const MaskStudent &student, const QString &documentName,
                                       const QString &separator, int abschnitt, int schuljahr,
                                       const QDateTime &now);

struct FileMaskResult
{
    bool ok = false;
    QString text;
    QString error; // "Unvollständige Dateimaske!" or the format error
};
// One left-to-right pass: "<name>" takes its value (lower-cased name; "?" for an unknown one),
// inserted text is never read again. Then the format step on the mask's own text: "%%" gives
// "%", "%s" the first inserted value, any other "%" is an error. "%" in values stays as it is.
FileMaskResult ExpandFileMask(const QString &mask, const QHash<QString, QString> &values);

// The archive file below root: each part made a valid file name piece by piece ("\" and "/"
// separate folders within a part), "." and ".." dropped; nothing when the result would not
// lie below root.
std::optional<QString> ArchivePathBelow(const QString &root, const QStringList &parts);

// Where a student's document of a group print goes in the document management.
struct ArchiveFileInput
{
    bool inZeugnisDir = false;  // the certificate folder instead of the mask
    QString zeugnisverzeichnis; // DokumentenVerwaltung_Zeugnisverzeichnis
    QString hauptverzeichnis;   // DokumentenVerwaltung_Hauptverzeichnis
    QString dateimaske;         // DokumentenVerwaltung_Dateimaske
    MaskStudent student;
    QString dokumentenverzeichnis; // the student's stored folder below the main folder
    QString documentName;          // the template's file name
    QString givenName;             // the name asked once per run; empty: the document name
    int abschnitt = 0;
    int schuljahr = 0;
    int guardianId = 0; // guardians pipeline: the guardian record
    QDateTime now;
};

struct ArchiveFileResult
{
    bool ok = false;
    QString path;    // empty with ok: no file for this student (no own folder)
    QString skipped; // the student's file would leave its root folder: skipped, listed with this text
    QString error;   // the run ends: "Unvollständige Dateimaske!" or the format error
};
ArchiveFileResult ReportArchiveFile(const ArchiveFileInput &in);

// The main window's student statement binds ":Name" values; the report statements built from
// it take their text as it stands, so each known name becomes a "?" with its value in order.
// Names inside quotes stay text; an unknown name stays as it is.
struct PositionalStatement
{
    QString sql;
    QVariantList values;
};
PositionalStatement NamedParamsToPositional(const QString &sql, const QVariantMap &values);
// The "?" placeholders of a statement outside quotes.
int PlaceholderCount(const QString &sql);

} // namespace reports
