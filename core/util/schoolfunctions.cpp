/*
 * Translates dates, grade levels, course kinds and marks into the school's terms, builds document
 * folders from masks, and prepares values and SQL conditions for exports. The course-kind tests
 * share one object, filled from list files on first use or by KursartenListenLaden.
 * DateinameAusMaske turns each mask key into a number through a table and the number into a value
 * through its own switch. The two ExportPlatzhalter functions replace the same placeholders, one
 * writing the field value into the SQL text, the other binding it as a parameter.
 */
#include "schoolfunctions.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <cmath>

#include "core/util/fileutils.h"
#include "core/util/germanformat.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "core/util/textfunctions.h"
#include "core/util/tokens.h"
#include "core/util/utilerrors.h"

namespace {

// Pairs are searched in both directions and the first hit wins, so codes and names must each be
// unique without regard to case.
struct CodeName
{
    const char16_t *code;
    const char16_t *name;
};

const CodeName kZeugnisarten[] = {
    {u"HJ", u"Halbjahreszeugnis"},
    {u"JV", u"Jahreszeugnis - Versetzungsvermerk"},
    {u"JNV", u"Jahreszeugnis - Wiederholer"},
    {u"JAE", u"Jahreszeugnis - Anforderungen erfüllt"},
    {u"JANE", u"Jahreszeugnis - Anforderungen nicht erfüllt"},
    {u"JFW", u"Jahreszeugnis - freiwilliger Wiederholer"},
    {u"JÜ", u"Jahreszeugnis - Überspringer"},
    {u"JNP", u"Jahreszeugnis - Nachprüfung"},
    {u"AZO", u"Abgangszeugnis - ohne Abschluss"},
    {u"AZV", u"Abgangszeugnis - Versetzungsvermerk"},
    {u"AB", u"Abschlusszeugnis"},
    {u"ÜZ", u"Überweisungszeugnis"},
    {u"ZD", u"Zieldifferentes Zeugnis"},
};

struct KeyNumber
{
    const char *key;
    int number;
};

// The numbers are the case labels of valueOf in DateinameAusMaske, so a new key needs an entry
// here and a case there. Some keys share a value: "a" and "ab", "k" and "kl", "j" not with "sj",
// but "s" with "sj".
const KeyNumber kDateimaskenSchluessel[] = {
    {"a", 0},  {"d", 1},   {"f", 2},   {"g", 3},   {"j", 4},   {"k", 5},  {"n", 6},   {"s", 7},     {"v", 8},
    {"ab", 9}, {"kl", 10}, {"nv", 11}, {"sj", 12}, {"in", 13}, {"z", 14}, {"gd", 15}, {"nvgd", 16},
};

// Entries are compared whole, without regard to case: a regulation counts only when its complete
// text stands here, not by its beginning.
const QStringList &pruefungsordnungenMitAbitur()
{
    static const QStringList list = {QStringLiteral("APO-GOSt02/11-13"), QStringLiteral("APO-GOSt(C)10/G9"),
                                     QStringLiteral("APO-GOSt(B)10/G8"), QStringLiteral("APO-GOSt(C)10"),
                                     QStringLiteral("APO-WbK-00/AG"),    QStringLiteral("APO-WbK-00/KL"),
                                     QStringLiteral("APO-WBK10-AG"),     QStringLiteral("APO-WBK10-KL"),
                                     QStringLiteral("APO-BK-11/D-BAB"),  QStringLiteral("APO-BK-15/D-BAB"),
                                     QStringLiteral("APO-BK-03/D-BAB")};
    return list;
}

// Stands in when Hauptkursarten.txt cannot be read. A readable file replaces this list completely,
// nothing is merged, and an empty file gives an empty list.
const QStringList kStandardHauptkursarten = {
    QStringLiteral("PU"),    QStringLiteral("PUK"),   QStringLiteral("PUT"),   QStringLiteral("PU11"),
    QStringLiteral("GKS"),   QStringLiteral("GKM"),   QStringLiteral("LK1"),   QStringLiteral("LK2"),
    QStringLiteral("AB3"),   QStringLiteral("AB4"),   QStringLiteral("AK3"),   QStringLiteral("AK4"),
    QStringLiteral("E"),     QStringLiteral("E_H"),   QStringLiteral("G"),     QStringLiteral("G_H"),
    QStringLiteral("EFSP"),  QStringLiteral("EGSN"),  QStringLiteral("F3"),    QStringLiteral("FS3"),
    QStringLiteral("WP"),    QStringLiteral("WP1FS"), QStringLiteral("WP1MU"), QStringLiteral("WP1NT"),
    QStringLiteral("WP1SW"), QStringLiteral("WP1WW"), QStringLiteral("WPF"),   QStringLiteral("WPI"),
    QStringLiteral("WPIGY"), QStringLiteral("WPII"),  QStringLiteral("WPU")};

const QStringList kStandardAbiturkursarten = {
    QStringLiteral("LK1"),  QStringLiteral("LK2"), QStringLiteral("AB3"), QStringLiteral("AB4"),
    QStringLiteral("AK3"),  QStringLiteral("AK4"), QStringLiteral("GKS"), QStringLiteral("GKM"),
    QStringLiteral("EFSP"), QStringLiteral("ZK"),  QStringLiteral("PJK"), QStringLiteral("VTF")};

// One instance serves the whole process without a lock, so the functions that use it must not run
// in parallel.
struct Kursarten
{
    bool loaded = false;
    QStringList haupt;
    QStringList abitur;
    // Answers of IstHauptkursart by exact text: the rules ask for every subject row, and the list
    // is searched ignoring case.
    QHash<QString, bool> istHaupt;
};

Kursarten &kursarten()
{
    static Kursarten k;
    return k;
}

// Lines of a list file beside the program; false when the file is missing or unreadable.
bool readListFile(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray data = file.readAll();
    // The byte order mark has to go before decoding: in the Latin-1 fallback it would become three
    // letters stuck to the first entry, which would then match no course kind.
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
    }
    // A decoder object is used because it reports invalid bytes; QString::fromUtf8 would silently
    // put replacement characters in their place.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        text = QString::fromLatin1(data); // older files are Windows-1252; course kinds are ASCII
    }
    lines.clear();
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = TrimBlanks(line);
        if (!t.isEmpty()) {
            lines.append(t);
        }
    }
    return true;
}

// Loads from the program folder only when nothing was loaded before, so lists that
// KursartenListenLaden took earlier from another folder stay in force.
void ensureKursarten()
{
    Kursarten &k = kursarten();
    if (!k.loaded) {
        KursartenListenLaden(util::GetExeDir());
    }
}

// Stricter than toInt, which accepts blanks around the number: only ASCII digits with one leading
// sign pass. "+5" gives 5, while "-", " 5" and "5a" fail. A number too large for int fails in
// toInt, which has then set value to 0, so callers must look at the result first.
bool parseInt(const QString &text, int &value)
{
    if (text.isEmpty()) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && text.size() > 1;
        if (!sign && !(c.unicode() >= '0' && c.unicode() <= '9')) {
            return false;
        }
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// A value that goes into a document path: no separators, no parent-folder steps and no
// key brackets, so it cannot change the folder structure of the mask.
QString safePathValue(const QString &value)
{
    QString s = SanitizeFileName(value);
    // Control characters such as tabs and line ends become "_" one for one.
    for (QChar &c : s) {
        if (c.unicode() < 0x20) {
            c = QLatin1Char('_');
        }
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    // Each run of two or more dots becomes as many underscores, "a..b" giving "a__b". The length
    // stays the same, so capturedEnd() is still the right place to go on searching after the
    // replacement.
    while ((m = dots.match(s, from)).hasMatch()) {
        s.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char('_')));
        from = m.capturedEnd();
    }
    // A lone dot is not caught by the pattern above, but as a folder name it would mean the
    // current folder.
    if (s == QLatin1String(".")) {
        s = QStringLiteral("_");
    }
    return s;
}

// "<nv" without the closing bracket covers both "<nv>" and "<nvgd>". The separate form must be
// written exactly as "<n>, <v>", with comma and one blank, which is also what DateinameAusMaske
// puts in for the combined keys.
bool holdsNameKey(const QString &segment)
{
    return segment.contains(QLatin1String("<nv"), Qt::CaseInsensitive) ||
           segment.contains(QLatin1String("<n>, <v>"), Qt::CaseInsensitive);
}

// Delphi-style date format of the export templates (m month, n minute) in Qt's notation.
QString qtDateFormat(const QString &format)
{
    QString out;
    // An "m" means minutes once an hour was seen, until a day, year, second or millisecond letter
    // follows. "dd.mm.yyyy hh:mm" thus becomes "dd.MM.yyyy hh:mm"; the ":" between hour and minute
    // leaves the flag alone. An "n" is always minutes.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Text in either kind of quotes is copied as a Qt literal, with apostrophes doubled as
            // Qt expects. Without a closing quote the rest of the format is taken as literal and
            // the loop ends.
            const qsizetype end = format.indexOf(c, i + 1);
            const QString literal = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? format.size() : end;
            continue;
        }
        const QChar l = c.toLower();
        if (l == QLatin1Char('m')) {
            out += afterHour ? QLatin1Char('m') : QLatin1Char('M');
        } else if (l == QLatin1Char('n')) {
            out += QLatin1Char('m');
        } else if (l == QLatin1Char('d') || l == QLatin1Char('y') || l == QLatin1Char('h') ||
                   l == QLatin1Char('s') || l == QLatin1Char('z')) {
            out += l;
            if (l == QLatin1Char('h')) {
                afterHour = true;
            } else if (l != QLatin1Char('h')) {
                afterHour = false;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// A text that toDate() cannot read, which for strings expects the ISO form, gets a second try with
// GermanDate. The result can still be invalid, so callers test it.
QDate valueAsDate(const QVariant &value)
{
    QDate d = value.toDate();
    if (!d.isValid()) {
        d = util::GermanDate(value.toString());
    }
    return d;
}

// Works on its own copy and changes one occurrence only; a second one stays in the text.
QString replaceFirst(QString text, const QString &what, const QString &with)
{
    const qsizetype pos = text.indexOf(what);
    if (pos >= 0) {
        text.replace(pos, what.size(), with);
    }
    return text;
}

} // namespace

// The school year begins in August and is named by the year it starts in. For 15 February 2024
// with two sections, schoolYear is 2023 and m is 2 + 12 - 7 = 7; each section has 12 / 2 = 6
// months, so section is (7 - 1) / 6 + 1 = 2.
void SchoolYearOfDate(const QDate &date, int sectionsPerYear, int &schoolYear, int &section)
{
    // Counts outside 1 to 12 are treated as one section. Zero would divide by zero at once, and 13
    // would make 12 / s zero and fail in the next division.
    const int s = sectionsPerYear < 1 || sectionsPerYear > 12 ? 1 : sectionsPerYear;
    schoolYear = date.month() < 8 ? date.year() - 1 : date.year();
    int m = date.month() < 8 ? date.month() + 12 : date.month();
    m -= 7; // August = 1 .. July = 12
    section = (m - 1) / (12 / s) + 1;
}

void CurrentSchoolYear(int sectionsPerYear, int &schoolYear, int &section)
{
    SchoolYearOfDate(QDate::currentDate(), sectionsPerYear, schoolYear, section);
}

// The second year is cut to two digits and padded with a zero: 2023 gives "2023/24" and 1999 gives
// "1999/00".
QString SchuljahrText(int year)
{
    return QStringLiteral("%1/%2").arg(year).arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
}

// For example "2023/24.2" for the second section of 2023.
QString SchuljahrAbschnittKurz(int year, int section)
{
    return QStringLiteral("%1.%2").arg(SchuljahrText(year)).arg(section);
}

QString SchuljahrAbschnittLang(int year, const QString &sectionText)
{
    return SchuljahrText(year) + QLatin1Char(' ') + sectionText;
}

// The named levels are compared exactly, including case, and must come before the digit step: "01"
// would give 1 there instead of 14, and "Q1" 1 instead of 12. Other texts count by their digits,
// "05" giving 5. Empty text gives 0, a text without a usable number throws EConvertError.
int JahrgangAlsZahl(const QString &jahrgang)
{
    if (jahrgang.isEmpty()) {
        return 0;
    }
    if (jahrgang == QLatin1String("01")) {
        return 14;
    }
    if (jahrgang == QLatin1String("EF")) {
        return 11;
    }
    if (jahrgang == QLatin1String("Q1")) {
        return 12;
    }
    if (jahrgang == QLatin1String("Q2")) {
        return 13;
    }
    int value = 0;
    const QString digits = DigitsOnly(jahrgang);
    if (!parseInt(digits, value)) {
        throw EConvertError(QStringLiteral("\"%1\" ist kein gültiger ganzzahliger Wert.").arg(digits));
    }
    return value;
}

// Unlike JahrgangAlsZahl, this depends on the school: "EF" is 11 for school form "GE" or branch
// "GY9" and 10 otherwise, with "Q1" and "Q2" one and two higher. It does not throw either; a text
// without a number gives 1. "01" has no special meaning here and is 1.
int KlassenstufeVonJahrgang(const QString &jahrgang, const QString &schulform, const QString &gliederung)
{
    if (jahrgang.isEmpty()) {
        return 0;
    }
    const int extra = (schulform == QLatin1String("GE") || gliederung == QLatin1String("GY9")) ? 1 : 0;
    if (jahrgang == QLatin1String("EF")) {
        return 10 + extra;
    }
    if (jahrgang == QLatin1String("Q1")) {
        return 11 + extra;
    }
    if (jahrgang == QLatin1String("Q2")) {
        return 12 + extra;
    }
    int value = 0;
    if (parseInt(jahrgang, value) || parseInt(DigitsOnly(jahrgang), value)) {
        return value;
    }
    return 1;
}

// Groups the course kinds without regard to case, "lk2" giving "LK" and "AB3" giving "GK". A kind
// in neither list comes back as it was passed, so the result is not limited to these two.
QString LKGKVonKursart(const QString &kursart)
{
    static const QStringList lk = {QStringLiteral("LK1"), QStringLiteral("LK2")};
    static const QStringList gk = {QStringLiteral("AB3"), QStringLiteral("AB4"), QStringLiteral("AK3"),
                                   QStringLiteral("AK4"), QStringLiteral("GKM"), QStringLiteral("GKS"),
                                   QStringLiteral("EFSP")};
    if (lk.contains(kursart, Qt::CaseInsensitive)) {
        return QStringLiteral("LK");
    }
    if (gk.contains(kursart, Qt::CaseInsensitive)) {
        return QStringLiteral("GK");
    }
    return kursart;
}

// Each list falls back to its built-in default by itself, so one missing file does not affect the
// other. An empty folder means paths relative to the working directory. Calling it again replaces
// both lists.
void KursartenListenLaden(const QString &folder)
{
    Kursarten &k = kursarten();
    const QString dir =
        folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!readListFile(dir + QStringLiteral("Hauptkursarten.txt"), k.haupt)) {
        k.haupt = kStandardHauptkursarten;
    }
    if (!readListFile(dir + QStringLiteral("Abiturkursarten.txt"), k.abitur)) {
        k.abitur = kStandardAbiturkursarten;
    }
    // The remembered answers belong to the old list and would outlive it otherwise.
    k.istHaupt.clear();
    k.loaded = true;
}

// An empty course kind counts as a main course, and IstAbiturkursart treats it the same way;
// neither needs the lists for it.
bool IstHauptkursart(const QString &kursart)
{
    if (kursart.isEmpty()) {
        return true;
    }
    ensureKursarten();
    Kursarten &k = kursarten();
    if (const auto it = k.istHaupt.constFind(kursart); it != k.istHaupt.cend()) {
        return *it;
    }
    const bool haupt = k.haupt.contains(kursart, Qt::CaseInsensitive);
    // Limits the memory used when many different texts are asked for. Beyond 256 entries the
    // answer is still found, by searching the list each time.
    if (k.istHaupt.size() < 256) {
        k.istHaupt.insert(kursart, haupt);
    }
    return haupt;
}

bool IstAbiturkursart(const QString &kursart)
{
    if (kursart.isEmpty()) {
        return true;
    }
    ensureKursarten();
    return kursarten().abitur.contains(kursart, Qt::CaseInsensitive);
}

bool IstAbiturPruefungsordnung(const QString &pruefungsordnung)
{
    return pruefungsordnungenMitAbitur().contains(pruefungsordnung, Qt::CaseInsensitive);
}

// Takes the second and third part of a code split at "-": "10-123-45" gives "123-45". value()
// returns an empty text for a missing part, so a code without "-" gives just "-".
QString FachklassenSchluessel(const QString &kennung)
{
    const QStringList teile = kennung.split(u'-');
    return teile.value(1) + u'-' + teile.value(2);
}

// Expects an upper-case letter and two digits, such as "B07". Everything else, including numbers a
// letter does not have, gives glUnbekannt instead of an error.
TBKGliederung BKGliederungAusText(const QString &gliederung)
{
    if (gliederung.size() != 3) {
        return glUnbekannt;
    }
    const QChar letter = gliederung.at(0);
    int n = 0;
    // parseInt accepts a sign, so "A+1" would pass as 1 without the digit test on the second
    // character.
    if (!parseInt(gliederung.mid(1), n) || !gliederung.at(1).isDigit()) {
        return glUnbekannt;
    }
    // Adds the distance from the first number to the first enumerator: "B07" becomes glB01 + 6.
    // This needs the enumerators of each range to follow one another without gaps in
    // TBKGliederung; numbers outside a range, such as A12 or C13, are assigned separately. The
    // value -1 means no match.
    auto range = [n](int first, int last, int base) {
        return n >= first && n <= last ? base + (n - first) : -1;
    };
    int result = -1;
    switch (letter.unicode()) {
    case 'A':
        result = range(1, 9, glA01);
        if (n == 12) {
            result = glA12;
        } else if (n == 13) {
            result = glA13;
        }
        break;
    case 'B':
        result = range(1, 10, glB01);
        break;
    case 'C':
        result = range(1, 9, glC01);
        if (n == 13) {
            result = glC13;
        }
        break;
    case 'D':
        result = range(1, 6, glD01);
        break;
    case 'E':
        result = range(1, 7, glE01);
        if (n == 13) {
            result = glE13;
        }
        break;
    default:
        break;
    }
    return result < 0 ? glUnbekannt : static_cast<TBKGliederung>(result);
}

// 999 marks a text that does not start with a digit, and DurchschnittAlsText has no word for it. A
// tendency counts only in branches starting with "C": there "2+" is 1.7 and "2-" is 2.3, elsewhere
// both are 2.
double NoteAlsZahl(const QString &note, const QString &gliederung)
{
    if (note.isEmpty() || !(note.at(0).unicode() >= '0' && note.at(0).unicode() <= '9')) {
        return 999;
    }
    double value = note.at(0).unicode() - '0';
    if (gliederung.startsWith(QLatin1Char('C')) && note.size() == 2) {
        if (note.at(1) == QLatin1Char('+')) {
            value -= 0.3;
        } else if (note.at(1) == QLatin1Char('-')) {
            value += 0.3;
        }
    }
    return value;
}

// The upper bounds belong to the better grade: 2.5 is still "gut", 2.51 is "befriedigend". The
// tests must stay in rising order, since each checks only its upper bound. Above 4.5 the text is
// empty.
QString DurchschnittAlsText(double durchschnitt)
{
    if (durchschnitt <= 1.5) {
        return QStringLiteral("sehr gut");
    }
    if (durchschnitt <= 2.5) {
        return QStringLiteral("gut");
    }
    if (durchschnitt <= 3.5) {
        return QStringLiteral("befriedigend");
    }
    if (durchschnitt <= 4.5) {
        return QStringLiteral("ausreichend");
    }
    return QString();
}

// Compared exactly: "gy" is not known, "GY" is.
bool IstBekannteSchulform(const QString &kuerzel)
{
    static const QStringList forms = {QStringLiteral("G"),  QStringLiteral("H"),  QStringLiteral("V"),
                                      QStringLiteral("S"),  QStringLiteral("R"),  QStringLiteral("GE"),
                                      QStringLiteral("FW"), QStringLiteral("GY"), QStringLiteral("WB"),
                                      QStringLiteral("BK"), QStringLiteral("SR"), QStringLiteral("SG"),
                                      QStringLiteral("SB"), QStringLiteral("SK"), QStringLiteral("GM")};
    return forms.contains(kuerzel);
}

QString ZeugnisartBezeichnung(const QString &kuerzel)
{
    for (const CodeName &z : kZeugnisarten) {
        if (kuerzel.compare(QString::fromUtf16(z.code), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf16(z.name);
        }
    }
    return QString();
}

QString ZeugnisartKuerzel(const QString &bezeichnung)
{
    for (const CodeName &z : kZeugnisarten) {
        if (bezeichnung.compare(QString::fromUtf16(z.name), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf16(z.code);
        }
    }
    return QString();
}

// The id stands in braces with its hexadecimal letters in upper case.
QString NeueGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Takes the key without its angle brackets. For the -1 of an unknown key, DateinameAusMaske writes
// "?" into the path.
int DateimaskenSchluessel(const QString &key)
{
    for (const KeyNumber &k : kDateimaskenSchluessel) {
        if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) {
            return k.number;
        }
    }
    return -1;
}

void DateinameAusMaske(const QString &mask, const QString &gText, const QString &fileName, QString &folder,
                       QString &studentFolder, const QString &section, const QString &schoolYear,
                       const QDate &birthDate, const QString &statistikJahrgang, const QString &klasse,
                       const QString &vorname, const QString &nachname)
{
    // Reads the clock once, so "<d>" and "<z>" in one mask belong to the same moment.
    DateinameAusMaske(mask, gText, fileName, folder, studentFolder, section, schoolYear, birthDate,
                      statistikJahrgang, klasse, vorname, nachname, QDateTime::currentDateTime());
}

// With class "5a", "<k>/<nv>/<d>/<f>.pdf" gives a folder of three levels: "5a", the student's name
// and the date. studentFolder ends after the name level, and the file part is dropped from both.
// Both outputs are assigned only after the last check, so they keep their old contents when
// EUtilError is thrown for an incomplete mask.
void DateinameAusMaske(const QString &mask, const QString &gText, const QString &fileName, QString &folder,
                       QString &studentFolder, const QString &section, const QString &schoolYear,
                       const QDate &birthDate, const QString &statistikJahrgang, const QString &klasse,
                       const QString &vorname, const QString &nachname, const QDateTime &now)
{
    const QString incomplete = QStringLiteral("Unvollständige Dateimaske!");
    // Stored masks may use backslashes; folders are built with "/".
    QString m = NormalizePath(mask);
    // Only the first combined key is written out as single keys, and "<nv>" only when there is no
    // "<nvgd>". Further ones stay in the mask and get their value from cases 11 and 16 below. The
    // fixed lengths 6 and 4 are those of the two keys with their brackets.
    qsizetype pos = m.indexOf(QLatin1String("<nvgd>"), 0, Qt::CaseInsensitive);
    if (pos >= 0) {
        m.replace(pos, 6, QStringLiteral("<n>, <v>, <gd>"));
    } else if ((pos = m.indexOf(QLatin1String("<nv>"), 0, Qt::CaseInsensitive)) >= 0) {
        m.replace(pos, 4, QStringLiteral("<n>, <v>"));
    }
    if (!holdsNameKey(m)) {
        throw EUtilError(incomplete);
    }

    const QString birth = birthDate.isValid() ? birthDate.toString(QStringLiteral("dd_MM_yyyy")) : QString();
    QString fileBase = fileName;
    {
        const qsizetype slash = fileBase.lastIndexOf(QLatin1Char('/'));
        const qsizetype dot = fileBase.lastIndexOf(QLatin1Char('.'));
        // Cuts the extension only when the dot is behind the last "/", so a dot in a folder name
        // such as "a.b/list" is left alone.
        if (dot > slash) {
            fileBase.truncate(dot);
        }
    }
    // The numbers come from kDateimaskenSchluessel. The default is reached only by a number that
    // was added to the table without a case here.
    auto valueOf = [&](int number) -> QString {
        switch (number) {
        case 0:
        case 9:
            return section;
        case 1:
            return now.date().toString(QStringLiteral("yyyy_MM_dd"));
        case 2:
            return fileBase;
        case 3:
            return gText;
        case 4:
            return statistikJahrgang;
        case 5:
        case 10:
            return klasse;
        case 6:
            return nachname;
        case 7:
        case 12:
            return schoolYear;
        case 8:
            return vorname;
        case 11:
            return nachname + QStringLiteral(", ") + vorname;
        case 13:
            return nachname.left(1).toUpper();
        case 14:
            return now.time().toString(QStringLiteral("hh_mm_ss"));
        case 15:
            return birth;
        case 16:
            return nachname + QStringLiteral(", ") + vorname + QStringLiteral(", ") + birth;
        default:
            return QStringLiteral("?");
        }
    };

    // Segment by segment: values never hold a separator, so the result keeps the mask's folders.
    const QStringList maskSegments = m.split(QLatin1Char('/'));
    QStringList segments;
    int nameSegment = -1;
    for (int i = 0; i < maskSegments.size(); ++i) {
        const QString &seg = maskSegments.at(i);
        // Remembers the first segment with the student's name; it decides below where
        // studentFolder ends. The mask's segment is tested, not the finished text, in which the
        // key is already replaced.
        if (nameSegment < 0 && holdsNameKey(seg)) {
            nameSegment = i;
        }
        QString out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype lt = seg.indexOf(QLatin1Char('<'), from);
            // the mask's own "%%" stands for "%"; inserted values are taken as they are
            out += QString(seg.mid(from, lt < 0 ? -1 : lt - from))
                       .replace(QLatin1String("%%"), QLatin1String("%"));
            if (lt < 0) {
                break;
            }
            // A key must close within its own segment: "<k/" throws, since no ">" follows before
            // the separator.
            const qsizetype gt = seg.indexOf(QLatin1Char('>'), lt + 1);
            if (gt < 0) {
                throw EUtilError(incomplete);
            }
            const QString key = seg.mid(lt + 1, gt - lt - 1).toLower();
            const int number = DateimaskenSchluessel(key);
            // The cleaning is applied to each value alone; applied to the whole segment it would
            // also change the mask's own text.
            out += number < 0 ? QStringLiteral("?") : safePathValue(valueOf(number));
            from = gt + 1;
        }
        segments.append(out);
    }
    if (nameSegment < 0) {
        throw EUtilError(incomplete); // the name key was split by a separator
    }

    QString result = segments.join(QLatin1Char('/'));
    // A mask that ends in "/" names folders only and is kept whole; otherwise the last segment is
    // the file name and is cut. Without a "/" lastIndexOf gives -1, so the folder becomes empty.
    if (!result.endsWith(QLatin1Char('/'))) {
        result.truncate(result.lastIndexOf(QLatin1Char('/')) + 1);
    }
    folder = result;

    QStringList folderSegments = folder.split(QLatin1Char('/'));
    folderSegments.removeLast(); // behind the trailing "/"
    // The name may stand in the file part, which folderSegments no longer holds. For
    // "<k>/<nv>.pdf" nameSegment is 1 but only one folder is left, so keep is 1 and studentFolder
    // equals the class folder.
    const int keep = qMin<int>(nameSegment + 1, folderSegments.size());
    studentFolder =
        keep > 0 ? folderSegments.mid(0, keep).join(QLatin1Char('/')) + QLatin1Char('/') : QString();
}

// Replaces each bracketed group that holds the separator by its n-th alternative, with n = 1 for
// the first. Groups without a separator stay, brackets included. In "A & B &x%y&" the first pair
// encloses " B " and is skipped, but its closing "&" is tried again as an opening one, which finds
// "x%y".
QString AlternativenErsetzen(int n, QChar open, QChar close, const QString &text, QChar separator)
{
    QString result = text;
    if (!result.contains(open) || (close != open && !result.contains(close))) {
        return result;
    }
    qsizetype pos = 0;
    while (pos < result.size()) {
        const qsizetype o = result.indexOf(open, pos);
        if (o < 0) {
            break;
        }
        const qsizetype c = result.indexOf(close, o + 1);
        if (c < 0) {
            break;
        }
        const QString group = result.mid(o + 1, c - o - 1);
        if (!group.isEmpty() && group.contains(separator)) {
            const QString alternative = GetToken(group, QString(separator), n);
            // Replaces equal groups elsewhere in the text at the same time. The search goes on
            // behind the inserted alternative, so brackets inside it are not taken as a new group.
            result.replace(open + group + close, alternative);
            pos = o + alternative.size();
        } else {
            // with equal brackets the closing one may open the next group
            pos = close == open ? c : c + 1;
        }
    }
    return result;
}

// Codes 3, 4 and 5 pick the first, second and third "&" alternative: with 4, "&er%sie&" gives
// "sie". A code of 0 or less leaves these groups as they are. The "<minor|adult>" groups are
// resolved afterwards on the result, so "&" groups inside them are already settled.
QString AlternativenAuswaehlen(int geschlecht, bool volljaehrig, const QString &text)
{
    QString result = text;
    if (geschlecht > 0) {
        result = AlternativenErsetzen(geschlecht - 2, QLatin1Char('&'), QLatin1Char('&'), result,
                                      QLatin1Char('%'));
    }
    return AlternativenErsetzen(volljaehrig ? 2 : 1, QLatin1Char('<'), QLatin1Char('>'), result,
                                QLatin1Char('|'));
}

void ExportFeldwertFormatieren(const QVariant &value, const QString &fieldName, QChar typeLetter,
                               QString &text, int start, int length, const TExportEinstellungen &settings)
{
    // Clearing first makes every early return an empty field, without delimiters around it.
    text.clear();
    const QString raw = value.isNull() ? QString() : value.toString();
    if (raw.isEmpty() && !(value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)) {
        return;
    }
    if (value.isNull() || !value.isValid()) {
        return;
    }
    const QString &tb = settings.textBegrenzer;
    // The coded value is translated only when texts for both female and male are set; the type
    // letter then plays no part. Otherwise the field is formatted like any other.
    if (fieldName.compare(QLatin1String("Geschlecht"), Qt::CaseInsensitive) == 0 &&
        !settings.weiblich.isEmpty() && !settings.maennlich.isEmpty()) {
        const QString v = raw.trimmed();
        QString out;
        if (v == QLatin1String("3")) {
            out = settings.maennlich;
        } else if (v == QLatin1String("4")) {
            out = settings.weiblich;
        } else if (v == QLatin1String("5")) {
            out = settings.divers;
        } else {
            out = settings.sonstiges;
        }
        text = tb + out + tb;
        return;
    }
    switch (typeLetter.unicode()) {
    case 'I':
        text = raw;
        break;
    case 'S': {
        QString s = TrimBlanks(raw);
        // start counts from 1, and 0 in either number means the whole text. With start 3 and
        // length 4, "ABCDEFGH" becomes mid(2, 4), that is "CDEF".
        if (start != 0 && length != 0) {
            s = s.mid(qMax(start, 1) - 1, qMax(length, 0));
        }
        // A separator inside the value would start a new column in the export. An empty one must
        // be skipped, because replace() with an empty search text inserts a blank at every
        // position.
        if (!settings.feldTrenner.isEmpty()) {
            s.replace(settings.feldTrenner, QStringLiteral(" "));
        }
        // The pair goes first, so that a Windows line end becomes one blank and not two.
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text = tb + s + tb;
        break;
    }
    case 'D': {
        const QDate d = valueAsDate(value);
        // A value that is no date leaves the field empty, without the date delimiters.
        if (d.isValid()) {
            text = settings.datumBegrenzer + d.toString(qtDateFormat(settings.datumsFormat)) +
                   settings.datumBegrenzer;
        }
        break;
    }
    case 'B':
        // A stored "+" means true and everything else false. The lower-case letter "b" below gives
        // the opposite text.
        text = raw == QLatin1String("+") ? settings.textWahr : settings.textFalsch;
        break;
    case 'b':
        text = raw == QLatin1String("+") ? settings.textFalsch : settings.textWahr;
        break;
    default:
        break;
    }
}

// Handles the first "%" only: "%A" becomes number, a plain "%" the field value. The result is
// false for an empty value or a number field without a number, and the caller must then not use
// the condition. The "$" placeholders are replaced in either case.
bool ExportPlatzhalterErsetzen(QString &condition, const QVariant &fieldValue, ExportFeldArt fieldKind,
                               int sectionsPerYear, int gradeChangesPerYear, const QString &schoolNumber,
                               int number, int section, int schoolYear)
{
    Q_UNUSED(schoolNumber);
    bool result = true;
    const qsizetype pct = condition.indexOf(QLatin1Char('%'));
    if (pct >= 0) {
        if (pct + 1 < condition.size() && condition.at(pct + 1) == QLatin1Char('A')) {
            condition.replace(pct, 2, QString::number(number));
        } else {
            const QString v = TrimBlanks(fieldValue.isNull() ? QString() : fieldValue.toString());
            result = !v.isEmpty();
            // The value becomes part of SQL text: a literal by the standard rule, numbers only as numbers.
            if (fieldKind == ExportFeldArt::Zahl) {
                static const QRegularExpression numberPattern(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
                // The pattern lets through digits with one sign and one decimal part, and SQL
                // needs the point: "3,5" is written as 3.5, while "1.000,5" is refused.
                if (numberPattern.match(v).hasMatch()) {
                    condition.replace(pct, 1, QString(v).replace(QLatin1Char(','), QLatin1Char('.')));
                } else {
                    result = false; // not a number: the condition keeps its "%" and is not used
                }
            } else {
                QString literal = v;
                literal.replace(QLatin1Char('\''), QLatin1String("''"));
                condition.replace(pct, 1, QLatin1Char('\'') + literal + QLatin1Char('\''));
            }
        }
    }
    // "$J" is the school year, "$V" the one before and "$A" the section. Only the first occurrence
    // of each is replaced, so a condition can use each of them once.
    condition = replaceFirst(condition, QStringLiteral("$J"), QString::number(schoolYear));
    condition = replaceFirst(condition, QStringLiteral("$V"), QString::number(schoolYear - 1));
    condition = replaceFirst(condition, QStringLiteral("$A"), QString::number(section));
    // "$L" is the number of sections when there is one grade change a year, and 2 in all other
    // cases: four sections with one change give 4.
    condition =
        replaceFirst(condition, QStringLiteral("$L"),
                     gradeChangesPerYear == 1 ? QString::number(sectionsPerYear) : QStringLiteral("2"));
    // The comparison with the school number is taken out of the text instead of being filled in,
    // which is why schoolNumber is not needed.
    condition.remove(QStringLiteral("SchulNrEigner=#"), Qt::CaseInsensitive);
    condition = TrimBlanks(condition);
    return result;
}

// Follows ExportPlatzhalterErsetzen, but the field value goes into values and the statement gets
// only the parameter's name. When the result is false, "%" stays in the statement and values is
// unchanged. parameterName comes without the colon and must be new for the map, since insert()
// overwrites an equal name.
bool ExportPlatzhalterBinden(QString &statement, const QVariant &fieldValue, ExportFeldArt fieldKind,
                             int sectionsPerYear, int gradeChangesPerYear, int number, int section,
                             int schoolYear, const QString &parameterName, QVariantMap &values)
{
    bool result = true;
    const qsizetype pct = statement.indexOf(QLatin1Char('%'));
    if (pct >= 0) {
        if (pct + 1 < statement.size() && statement.at(pct + 1) == QLatin1Char('A')) {
            statement.replace(pct, 2, QString::number(number));
        } else {
            const QString v = TrimBlanks(fieldValue.isNull() ? QString() : fieldValue.toString());
            QVariant bound = v;
            result = !v.isEmpty();
            if (result && fieldKind == ExportFeldArt::Zahl) {
                static const QRegularExpression numberPattern(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
                if (!numberPattern.match(v).hasMatch()) {
                    // Numbers are bound as numbers, not as text: "3,5" becomes the double 3.5,
                    // "12" the integer 12.
                    result = false;
                } else if (v.contains(QLatin1Char('.')) || v.contains(QLatin1Char(','))) {
                    bound = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                } else {
                    bound = v.toLongLong();
                }
            }
            if (result) {
                statement.replace(pct, 1, QLatin1Char(':') + parameterName);
                values.insert(parameterName, bound);
            }
        }
    }
    statement = replaceFirst(statement, QStringLiteral("$J"), QString::number(schoolYear));
    statement = replaceFirst(statement, QStringLiteral("$V"), QString::number(schoolYear - 1));
    statement = replaceFirst(statement, QStringLiteral("$A"), QString::number(section));
    statement =
        replaceFirst(statement, QStringLiteral("$L"),
                     gradeChangesPerYear == 1 ? QString::number(sectionsPerYear) : QStringLiteral("2"));
    statement.remove(QStringLiteral("SchulNrEigner=#"), Qt::CaseInsensitive);
    statement = TrimBlanks(statement);
    return result;
}

// The path is joined without a separator, so both folder functions have to return a trailing "/".
QString StatistikDBPfad(bool privat)
{
    return (privat ? util::GetPrivateDir() : util::GetGroupDir()) +
           QStringLiteral("Statistik/StatistikDB.sqlite");
}

QString StatistikDBVerbindungstext(bool privat)
{
    // The statistics database is an SQLite file: its path is all a connection needs.
    return StatistikDBPfad(privat);
}

bool IstRemoteSitzung()
{
    return false; // no remote-desktop sessions on this platform
}

// Uses a settings object of its own, so the current key of the shared registry object does not
// move. key is relative to "Software". RegValueName must run after beginGroup, because it searches
// the open group.
void RegistryIntegerSchreiben(int value, const QString &key, const QString &name)
{
    std::unique_ptr<QSettings> settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, QStringLiteral("Software\\") + key));
    settings->setValue(util::RegValueName(*settings, name), value);
    settings->endGroup();
    settings->sync();
}

int RegistryIntegerLesen(const QString &key, const QString &name)
{
    std::unique_ptr<QSettings> settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, QStringLiteral("Software\\") + key));
    const QVariant stored = settings->value(util::RegValueName(*settings, name));
    settings->endGroup();
    bool ok = false;
    const int value = stored.toString().trimmed().toInt(&ok);
    // Only positive numbers are returned. A missing value, a text and a negative number all give
    // 0, so callers cannot tell these apart from a stored 0.
    return stored.isValid() && ok && value > 0 ? value : 0;
}

// Both bounds belong to the range; with minimum above maximum no value is inside.
bool IstImBereich(int value, int minimum, int maximum)
{
    return minimum <= value && value <= maximum;
}

bool IstImBereichFloat(double value, double minimum, double maximum)
{
    return minimum <= value && value <= maximum;
}

double AbschneidenAufStellen(int n, double value)
{
    // Needs its own branch: for n = 0 the small addition below would be 0.1, and 1.95 would become
    // 2.05 and be cut to 2.
    if (n == 0) {
        return std::trunc(value);
    }
    const long double p = std::pow(10.0L, n);
    // The addition makes up for decimals that a double holds slightly too low. 1.15 with n = 2 is
    // scaled to just under 115 and would be cut to 114; with 0.1 / 100 = 0.001 added it stays 115
    // and gives 1.15.
    return static_cast<double>(std::trunc(static_cast<long double>(value) * p + 0.1L / p) / p);
}

double RoundToDecimals(int n, double value)
{
    const long double p = std::pow(10.0L, n);
    const long double s = static_cast<long double>(value) * p;
    const long double fraction = s - std::trunc(s);
    const long double whole = fraction >= 0.5L ? std::floor(s) + 1 : std::floor(s);
    return static_cast<double>(whole / p);
}
