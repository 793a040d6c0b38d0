/*
 * Builds the tables of subject rows that examination rules work on, from a student's subject,
 * grade and language records. FaecherLaden picks a query by examination order and school type,
 * turns each accepted row into a TFachEingabe, and passes it to FachHinzufuegen, which fills fC0
 * and its saved copy fCS; SprachenfolgeLaden then adds language start years to both. Raw rows and
 * finished tables are cached in m_zeilen per student, so a repeated load with equal settings
 * copies a snapshot. The remaining methods answer questions on a given table, passing subjects
 * around as ID lists such as "3;7" and collecting messages in texts separated by semicolons.
 */
#include "rules/pruefschuelerdaten.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/db/connection.h"
#include "core/rest/dmrest.h"
#include "core/util/schoolfunctions.h"
#include "core/util/utilerrors.h"
#include "masterdata/facheigenschaften.h"

namespace rules {

namespace {

// Ten significant digits without trailing zeros: 2.5 gives "2.5" and 3.0 gives "3", so a whole
// grade compares equal to its plain digit.
QString zahlText(double v)
{
    return QString::number(v, 'g', 10);
}

// A text that JahrgangAlsZahl rejects becomes 0 here, so the callers test a number and need no
// exception handling of their own.
int jahrgangZahl(const QString &jahrgang)
{
    try {
        return JahrgangAlsZahl(jahrgang);
    } catch (const EUtilError &) {
        return 0;
    }
}

// Empty parts are skipped, so an empty list gives no entries and a trailing semicolon does no
// harm.
QStringList idListe(const QString &ids)
{
    return ids.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Writes the separator before every ID but the first, so 3 and then 7 give "3;7", the form idListe
// splits again.
void idAnhaengen(QString &ids, int id)
{
    if (!ids.isEmpty())
        ids += QLatin1Char(';');
    ids += QString::number(id);
}

QString plusMinus(bool b)
{
    return b ? QStringLiteral("+") : QStringLiteral("-");
}

// Grade value of an examination grade text: "?" is due but missing.
double pruefNote(const QString &text)
{
    // 999 is the number for a grade that is not there; FeldHatNote and FaecherVerschieben test for
    // it.
    if (text == QLatin1String("?"))
        return 999;
    return NoteAlsZahl(text, QString());
}

// A column the query did not select reads as empty text, which lets the same code handle queries
// with different columns.
QString spalteText(const db::ResultSet &rs, const QVariantList &row, const char *name)
{
    int i = rs.indexOf(QLatin1String(name));
    return i < 0 ? QString() : row.at(i).toString();
}

int spalteZahl(const db::ResultSet &rs, const QVariantList &row, const char *name)
{
    int i = rs.indexOf(QLatin1String(name));
    return i < 0 ? 0 : row.at(i).toInt();
}

// The values also index m_faecherSpalten, so they must stay small and non-negative.
enum Anweisung { kKeine, kZP10, kBKAbschluss, kBK, kAllgemein };

} // namespace

// The two "less" operators also demand v > 0, because spaltenZahl gives 0 for an empty grade: with
// a limit of 4, a grade of 3 matches "<=" and an empty one does not. The other operators have no
// such guard, so 0 matches "=" with a limit of 0. An unknown operator matches nothing.
bool WertVergleichen(double v, double grenze, const QString &op)
{
    if (op == QLatin1String("="))
        return v == grenze;
    if (op == QLatin1String(">"))
        return v > grenze;
    if (op == QLatin1String(">="))
        return v >= grenze;
    if (op == QLatin1String("<="))
        return v > 0 && v <= grenze;
    if (op == QLatin1String("<"))
        return v > 0 && v < grenze;
    return false;
}

// --- rows --------------------------------------------------------------------------------------

namespace {

// A column of the subject rows by its name in lower case: a text, a whole number, a grade or a
// final grade (the last two may be empty).
struct FachSpalte
{
    // Must be written in lower case: spalteVonName lowers the name asked for, not this one.
    QLatin1String name;
    // Exactly one of these four member pointers is set in each entry. mitSpalte tests the first
    // three and then uses abschluss without a test, so an entry with none set would dereference a
    // null member pointer.
    const QString TFachZeile::*text = nullptr;
    const int TFachZeile::*zahl = nullptr;
    const std::optional<double> TFachZeile::*note = nullptr;
    const std::optional<int> TFachZeile::*abschluss = nullptr;
};

const FachSpalte kFachSpalten[] = {
    {.name = QLatin1String("id"), .zahl = &TFachZeile::ID},
    {.name = QLatin1String("fach_id"), .zahl = &TFachZeile::Fach_ID},
    {.name = QLatin1String("fach"), .text = &TFachZeile::Fach},
    {.name = QLatin1String("fachkrz"), .text = &TFachZeile::FachKrz},
    {.name = QLatin1String("fachintern"), .text = &TFachZeile::FachIntern},
    {.name = QLatin1String("fachname"), .text = &TFachZeile::Fachname},
    {.name = QLatin1String("fachgruppe"), .text = &TFachZeile::Fachgruppe},
    {.name = QLatin1String("fachgruppeintern"), .text = &TFachZeile::FachgruppeIntern},
    {.name = QLatin1String("fachgruppeintern2"), .text = &TFachZeile::FachgruppeIntern2},
    {.name = QLatin1String("unterichtssprache"), .text = &TFachZeile::Unterichtssprache},
    {.name = QLatin1String("fremdsprachekrz"), .text = &TFachZeile::FremdspracheKrz},
    {.name = QLatin1String("beginnjahrgang"), .zahl = &TFachZeile::BeginnJahrgang},
    {.name = QLatin1String("reihenfolge"), .text = &TFachZeile::Reihenfolge},
    {.name = QLatin1String("kursart"), .text = &TFachZeile::Kursart},
    {.name = QLatin1String("note"), .note = &TFachZeile::Note},
    {.name = QLatin1String("notekrz"), .text = &TFachZeile::NoteKrz},
    {.name = QLatin1String("istschriftlich"), .text = &TFachZeile::IstSchriftlich},
    {.name = QLatin1String("istschriftlichba"), .text = &TFachZeile::IstSchriftlichBA},
    {.name = QLatin1String("noteschr"), .note = &TFachZeile::NoteSchr},
    {.name = QLatin1String("notemdl"), .note = &TFachZeile::NoteMdl},
    {.name = QLatin1String("noteprfgesamt"), .note = &TFachZeile::NotePrfGesamt},
    {.name = QLatin1String("noteabschl"), .abschluss = &TFachZeile::NoteAbschl},
    {.name = QLatin1String("noteabschlba"), .abschluss = &TFachZeile::NoteAbschlBA},
    {.name = QLatin1String("wochenstd"), .zahl = &TFachZeile::Wochenstd},
    {.name = QLatin1String("gewichtung"), .zahl = &TFachZeile::Gewichtung},
    {.name = QLatin1String("gewichtungfhr"), .zahl = &TFachZeile::GewichtungFHR},
    {.name = QLatin1String("fachgruppe_id"), .zahl = &TFachZeile::Fachgruppe_ID},
    {.name = QLatin1String("prf10fach"), .text = &TFachZeile::Prf10Fach},
    {.name = QLatin1String("gemahnt"), .text = &TFachZeile::Gemahnt},
};

// The column of a name, ignoring case; null for an unknown name. Asked for every row in the rules'
// loops: a name of ASCII characters is compared without Qt's case folding.
const FachSpalte *spalteVonName(const QString &feld)
{
    // One character outside ASCII sends the whole name to the Qt comparison, since the fast loop
    // below lowers just A to Z.
    bool ascii = true;
    for (QChar c : feld)
        ascii = ascii && c.unicode() < 0x80;
    const char16_t *p = reinterpret_cast<const char16_t *>(feld.constData());
    for (const FachSpalte &s : kFachSpalten) {
        // Comparing lengths first rejects most entries cheaply and keeps the index i below within
        // both names.
        if (s.name.size() != feld.size())
            continue;
        if (!ascii) {
            if (feld.compare(s.name, Qt::CaseInsensitive) == 0)
                return &s;
            continue;
        }
        qsizetype i = 0;
        for (; i < feld.size(); ++i) {
            char16_t c = p[i];
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            if (c != char16_t(s.name.data()[i]))
                break;
        }
        // The loop ran to the end without a break, so all characters matched.
        if (i == feld.size())
            return &s;
    }
    return nullptr;
}

// Calls f with the row's member of the column (a text, a whole number or a grade that may be
// empty), or with std::monostate for an unknown name.
template <typename F> auto mitSpalte(const TFachZeile &z, const FachSpalte *s, F &&f)
{
    // Every type f can receive must be handled in it, because this template instantiates f for all
    // of them; the branches must also agree on one return type, which is why the callers spell
    // theirs out.
    if (!s)
        return f(std::monostate{});
    if (s->text)
        return f(z.*s->text);
    if (s->zahl)
        return f(z.*s->zahl);
    if (s->note)
        return f(z.*s->note);
    return f(z.*s->abschluss);
}

// Tells the two optional grade types apart from plain text and numbers, so one branch can serve
// both.
template <typename T>
constexpr bool istNote = std::is_same_v<T, std::optional<double>> || std::is_same_v<T, std::optional<int>>;

// A column as Wert gives it: text as QString, numbers as int or double, an empty grade as nothing.
QVariant spaltenWert(const TFachZeile &z, const FachSpalte *s)
{
    return mitSpalte(z, s, [](const auto &v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
            return QVariant();
        else if constexpr (istNote<T>)
            return v ? QVariant(*v) : QVariant();
        else
            return v;
    });
}

// A column as Text gives it (what the variant would give), without making a variant.
QString spaltenText(const TFachZeile &z, const FachSpalte *s)
{
    return mitSpalte(z, s, [](const auto &v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
            return QString();
        else if constexpr (std::is_same_v<T, QString>)
            return v;
        else if constexpr (std::is_same_v<T, int>)
            return QString::number(v);
        else if constexpr (std::is_same_v<T, std::optional<double>>)
            return v ? zahlText(*v) : QString();
        else
            return v ? QString::number(*v) : QString();
    });
}

// Whether the column's text is the value, without copying a text column.
bool spaltenTextGleich(const TFachZeile &z, const FachSpalte *s, const QString &wert)
{
    // The shortcut must give the same answer as the general way below. There an unknown name reads
    // as empty text and therefore equals an empty value.
    if (s && s->text)
        return z.*s->text == wert;
    return spaltenText(z, s) == wert;
}

// A column as Zahl gives it: a text column as its number, 0 when it is none or the grade is empty.
double spaltenZahl(const TFachZeile &z, const FachSpalte *s)
{
    return mitSpalte(z, s, [](const auto &v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
            return 0;
        } else if constexpr (std::is_same_v<T, QString>) {
            // A text such as "2" gives 2, while "E1" or an empty text fails to convert and gives
            // 0.
            bool ok = false;
            const double d = QVariant(v).toDouble(&ok);
            return ok ? d : 0;
        } else if constexpr (istNote<T>) {
            // An empty grade and a real 0 (the value FachHinzufuegen stores for "AT") cannot be
            // told apart in the result; use Wert where that matters.
            return v ? double(*v) : 0;
        } else {
            return v;
        }
    });
}

} // namespace

QVariant TFachZeile::Wert(const QString &feld) const
{
    return spaltenWert(*this, spalteVonName(feld));
}

QString TFachZeile::Text(const QString &feld) const
{
    return spaltenText(*this, spalteVonName(feld));
}

double TFachZeile::Zahl(const QString &feld) const
{
    return spaltenZahl(*this, spalteVonName(feld));
}

// The pointer leads into Zeilen, so look the row up again after rows have been added or removed.
// Null means that no row has this ID.
TFachZeile *TFachTabelle::Suchen(int id)
{
    for (auto &z : Zeilen)
        if (z.ID == id)
            return &z;
    return nullptr;
}

const TFachZeile *TFachTabelle::Suchen(int id) const
{
    for (const auto &z : Zeilen)
        if (z.ID == id)
            return &z;
    return nullptr;
}

// Removes the first row with the ID and reports whether there was one; a missing ID leaves the
// table as it was.
bool TFachTabelle::Loeschen(int id)
{
    auto it = std::find_if(Zeilen.begin(), Zeilen.end(), [id](const TFachZeile &z) { return z.ID == id; });
    if (it == Zeilen.end())
        return false;
    Zeilen.erase(it);
    return true;
}

bool TFachTabellenZeilen::ersteZeile()
{
    // The position is reset even for an empty table, where 0 already counts as past the end.
    m_pos = 0;
    return !m_t.Zeilen.empty();
}

bool TFachTabellenZeilen::naechsteZeile()
{
    // Stops at the row count and does not run beyond it, so further calls after the end keep
    // returning false.
    if (m_pos < m_t.Zeilen.size())
        ++m_pos;
    return m_pos < m_t.Zeilen.size();
}

QVariant TFachTabellenZeilen::wert(const QString &spalte) const
{
    // Past the end, or in an empty table, the value is invalid instead of an access outside the
    // rows.
    if (m_pos >= m_t.Zeilen.size())
        return QVariant();
    return m_t.Zeilen[m_pos].Wert(spalte);
}

// --- the student's rows, read once -----------------------------------------------------------

struct TPruefSchuelerDaten::SchuelerZeilen
{
    // The student the whole cache belongs to. Both Sprachenfolge and faecherZeilenLesen compare it
    // with FS_ID and drop everything when it differs.
    int s_id = -1;
    // Together with art this says which query the rows in faecher came from; the language rows
    // depend on the student alone.
    int a_id = -1;
    int art = -1;
    db::ResultSet faecher;
    // Separate flags, because an empty result is a valid answer and must not cause another read.
    bool faecherGelesen = false;
    bool sprachenGelesen = false;
    std::vector<TSprachfolgeZeile> sprachen;

    // The tables as a load left them, with what the load depended on: the student's next option
    // starts from them instead of building them again.
    struct Geladen
    {
        // These inputs are compared in gleicheEingaben. A new setting that influences the building
        // of the rows needs a field here and a comparison there, or a load may return tables built
        // under another setting.
        int art = -1, a_id = -1;
        QString schulform, gliederung, pruefOrdnung;
        QStringList textNoten;
        bool volljaehrig = false, istBK = false;
        TBKGliederung bkGliederung = glUnbekannt;

        // Just the two tables a load fills; fC1 and fC2 are empty after a load and need no copy.
        TFachTabelle c0, cs;
        int maxID = 0, nichtGemahnt = 0, sprachenSI = 0, leer = 0, sprachenBK = 0;
        QStringList refNiveaus;
        bool msp = false;
    };
    // Empty until a load with Merken set has finished, and again once the subject rows are read
    // anew.
    std::optional<Geladen> geladen;
};

TPruefSchuelerDaten::TPruefSchuelerDaten() : m_zeilen(std::make_unique<SchuelerZeilen>())
{
    // Grade texts that have no number. FachHinzufuegen keeps a subject with "AT" at value 0 and
    // drops subjects with the others.
    FTextNoten = {QStringLiteral("AT"), QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};
}

TPruefSchuelerDaten::~TPruefSchuelerDaten() = default;

// Runs a query with its parameters and copies the whole result to out. The prepared statement
// stays in m_anweisungen under its SQL text, so a query repeated for many students is prepared
// once. On failure the result is false and out may hold the rows read before the error, so check
// the return value first.
bool TPruefSchuelerDaten::Lesen(const QString &sql, db::ResultSet &out, const QVariantList &params)
{
    out.columns.clear();
    out.rows.clear();
    m_leseFehler.clear();
    if (!FConTessil)
        return false;
    auto it = m_anweisungen.find(sql);
    if (it == m_anweisungen.end()) {
        std::unique_ptr<db::Statement> neu = FConTessil->prepare(sql);
        if (!neu) {
            // Without a statement there is no statement error, so the text comes from the
            // connection.
            m_leseFehler = FConTessil->lastErrorText();
            return false;
        }
        it = m_anweisungen.emplace(sql, std::move(neu)).first;
    }
    db::Statement &st = *it->second;
    // A cached statement may still be in the state of its last run and has to be reset before new
    // values are bound.
    st.reset();
    st.bindAll(params);
    bool ok = st.exec();
    if (ok) {
        const int n = st.columnCount();
        while (st.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(st.value(i));
            out.rows.append(std::move(row));
        }
        // st.next() also ends the loop on an error, so the end of the rows alone does not prove a
        // full read.
        ok = st.error().isEmpty();
        // Column types may have been learnt from the rows.
        out.columns.reserve(n);
        for (int i = 0; i < n; ++i)
            out.columns.append(st.column(i));
    }
    // Must be copied before the reset below, while the statement still belongs to this run.
    if (!ok)
        m_leseFehler = st.error().message;
    // Frees the result, so no open read stands in the way of the writes.
    st.reset();
    return ok;
}

// First column of the first row. An invalid variant stands for a failed query as well as for no
// rows; m_leseFehler holds the message of a failed one.
QVariant TPruefSchuelerDaten::Wert(const QString &sql, const QVariantList &params)
{
    db::ResultSet rs;
    if (!Lesen(sql, rs, params) || rs.rows.isEmpty() || rs.rows.first().isEmpty())
        return QVariant();
    return rs.rows.first().first();
}

// Statements belong to the connection that prepared them but are filed by SQL text alone, so call
// this before FConTessil is replaced or closed. The column positions were taken from those results
// and go with them.
void TPruefSchuelerDaten::AnweisungenVergessen()
{
    m_anweisungen.clear();
    m_faecherSpalten.clear();
}

// The cache notices another student, term or query, but not changed database content. Call this
// after the student's subject or language rows have been written.
void TPruefSchuelerDaten::SchuelerZeilenVergessen()
{
    *m_zeilen = SchuelerZeilen();
}

const std::vector<TSprachfolgeZeile> &TPruefSchuelerDaten::Sprachenfolge()
{
    // Whichever reader comes first for a new student clears the cache and sets s_id, so the other
    // one does not throw away what has just been read.
    if (m_zeilen->s_id != FS_ID) {
        *m_zeilen = SchuelerZeilen();
        m_zeilen->s_id = FS_ID;
    }
    if (!m_zeilen->sprachenGelesen && FConTessil) {
        // Set before the read, so a failed query gives an empty list and is not repeated for this
        // student until the cache is cleared.
        m_zeilen->sprachenGelesen = true;
        db::ResultSet rs;
        if (Lesen(QStringLiteral("SELECT SF.Sprache, SF.ASDJahrgangVon, SF.ReihenfolgeNr, SF.Referenzniveau "
                                 "FROM SchuelerSprachenfolge SF WHERE Schueler_ID=? "
                                 "ORDER BY ReihenfolgeNr"),
                  rs, {FS_ID})) {
            for (const auto &row : rs.rows) {
                TSprachfolgeZeile z;
                z.Sprache = spalteText(rs, row, "Sprache");
                z.ASDJahrgangVon = spalteText(rs, row, "ASDJahrgangVon");
                z.ReihenfolgeNr = spalteZahl(rs, row, "ReihenfolgeNr");
                z.Referenzniveau = spalteText(rs, row, "Referenzniveau");
                m_zeilen->sprachen.push_back(z);
            }
        }
    }
    return m_zeilen->sprachen;
}

// Hands out the student's subject rows for the query kind, from the cache when student, term and
// kind agree. rows points into m_zeilen and stays usable until the cache is next cleared or
// refilled; it is left untouched when the result is false.
bool TPruefSchuelerDaten::faecherZeilenLesen(int art, const db::ResultSet *&rows)
{
    if (m_zeilen->s_id != FS_ID) {
        *m_zeilen = SchuelerZeilen();
        m_zeilen->s_id = FS_ID;
    }
    if (m_zeilen->faecherGelesen && m_zeilen->a_id == FA_ID && m_zeilen->art == art) {
        rows = &m_zeilen->faecher;
        return true;
    }
    // Old rows, flag and snapshot go before the new read. If it fails, the next call then tries
    // again instead of returning rows of another term or kind.
    m_zeilen->faecher = db::ResultSet();
    m_zeilen->faecherGelesen = false;
    m_zeilen->geladen.reset();
    if (!FConTessil)
        return false;
    QString sql;
    QVariantList params;
    switch (art) {
    case kZP10:
        // Kursart and Warnung are not selected here; their positions come out as -1 and they read
        // as empty text.
        sql = QStringLiteral(
            "SELECT L.Fach_ID, L.Vornote as NotenKrz, L.NoteSchriftlich,L.NoteMuendlich, L.MdlPruefung, "
            "L.MdlPruefungFW, L.NoteAbschluss, F.IstSprache, F.IstSchriftlich, F.FachKrz, "
            "F.StatistikKrz, F.Zeugnisbez, F.Unterichtssprache FROM SchuelerZP10 L, "
            "EigeneSchule_Faecher F WHERE L.Schueler_ID=? AND F.ID=L.Fach_ID ORDER BY F.Sortierung");
        params = {FS_ID};
        break;
    case kBKAbschluss:
        sql = QStringLiteral(
            "SELECT L.Fach_ID, L.Vornote as NotenKrz,L.FachSchriftlich, L.FachSchriftlichBA, "
            "L.NoteSchriftlich, "
            "L.NoteMuendlich, L.MdlPruefung, L.MdlPruefungFW, L.NotePrfGesamt,L.NoteAbschluss, "
            "L.NoteAbschlussBA, "
            "L.Kursart,F.IstSprache, F.IstSchriftlich, F.FachKrz, F.StatistikKrz, F.Zeugnisbez, "
            "F.Unterichtssprache FROM SchuelerBKFaecher L, EigeneSchule_Faecher F WHERE L.Schueler_ID=? AND "
            "F.ID=L.Fach_ID ORDER BY F.SortierungS2");
        params = {FS_ID};
        break;
    case kBK:
        // Only the columns the rows below use: a term row has long texts the rules never read.
        sql = QStringLiteral(
            "SELECT L.Fach_ID, L.NotenKrz, L.Kursart, L.Warnung, L.Wochenstunden, F.IstSprache, "
            "F.IstSchriftlich, F.FachKrz, F.StatistikKrz, F.Zeugnisbez, F.Unterichtssprache FROM "
            "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE L.Hochrechnung<=0 AND L.Abschnitt_ID=? "
            "AND L.AufZeugnis=? AND F.ID=L.Fach_ID "
            "ORDER BY L.Sortierung");
        params = {FA_ID, QStringLiteral("+")};
        break;
    default:
        // Here a NULL in Hochrechnung is accepted explicitly; the "<=0" of the vocational query
        // does not match NULL, as SQL comparisons with NULL are not true.
        sql = QStringLiteral(
            "SELECT L.Fach_ID, L.NotenKrz, L.Kursart, L.Warnung, L.Wochenstunden, F.IstSprache, "
            "F.IstSchriftlich, F.FachKrz, F.StatistikKrz, F.Zeugnisbez, F.Unterichtssprache FROM "
            "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE (L.Hochrechnung=0 OR L.Hochrechnung IS "
            "NULL) AND L.Abschnitt_ID=? AND L.AufZeugnis=? "
            "AND F.ID=L.Fach_ID ORDER BY L.Sortierung");
        params = {FA_ID, QStringLiteral("+")};
        break;
    }
    if (!Lesen(sql, m_zeilen->faecher, params)) {
        MeldungHinzu(QStringLiteral("Fehler beim Lesen der Fächer: ") + m_leseFehler);
        return false;
    }
    // Set after success, together with the keys it is valid for.
    m_zeilen->faecherGelesen = true;
    m_zeilen->a_id = FA_ID;
    m_zeilen->art = art;
    rows = &m_zeilen->faecher;
    return true;
}

// --- tables ----------------------------------------------------------------------------------

void TPruefSchuelerDaten::TabellenAnlegen()
{
    // The tables are plain members; creating them is emptying them.
    fC0.Leeren();
    fC1.Leeren();
    fC2.Leeren();
    fCS.Leeren();
}

// Also resets the ID counter, so the rows of each load are numbered from 1 again. IDs kept from an
// earlier load must not be used on the new tables.
void TPruefSchuelerDaten::TabellenLeeren()
{
    TabellenAnlegen();
    fMaxID = 0;
    FFSF = false;
    fPrfOrdDone = false;
    fZuwenigFaecher = false;
    FNachprFaecherErmitteln = false;
}

// Fills fC0 and fCS for the current student and returns whether any subject was accepted. The
// settings (FS_ID, FA_ID, school type, examination order and the BK flags) must be in place before
// the call. With Merken the result is also kept for the next load; an existing snapshot is used
// whatever Merken says.
bool TPruefSchuelerDaten::FaecherLaden(bool Merken)
{
    FAnzahlNichtGemahnt = 0;
    FNPFaecher.clear();
    FAnzSprachenSI = 0;
    FAnzLeer = 0;
    TabellenLeeren();

    // The order decides when several conditions hold: "ZP10" wins over the BK flags, and an empty
    // examination order means that no subjects are read at all. FIst_BKAbschl_ZP10 comes before
    // FIst_BK, so the examination table wins over the term grades.
    int art = kAllgemein;
    if (fPruefOrdnung == QLatin1String("ZP10"))
        art = kZP10;
    else if (fPruefOrdnung.isEmpty())
        art = kKeine;
    else if (FIst_BKAbschl_ZP10)
        art = kBKAbschluss;
    else if (FIst_BK)
        art = kBK;

    const db::ResultSet *rs = nullptr;
    // faecherZeilenLesen also makes sure that the cache belongs to this student, so it has to run
    // before m_zeilen->geladen is looked at.
    const bool gelesen = art != kKeine && faecherZeilenLesen(art, rs);
    auto gleicheEingaben = [this, art](const SchuelerZeilen::Geladen &g) {
        return g.art == art && g.a_id == FA_ID && g.schulform == FSchulform &&
               g.gliederung == FSchulgliederung && g.pruefOrdnung == fPruefOrdnung &&
               g.textNoten == FTextNoten && g.volljaehrig == FVolljaehrig && g.istBK == FIst_BK &&
               g.bkGliederung == FBKGliederung;
    };
    // The tables are copied, so rules may move and delete rows in fC0 without damaging the
    // snapshot.
    if (gelesen && m_zeilen->geladen && gleicheEingaben(*m_zeilen->geladen)) {
        const SchuelerZeilen::Geladen &g = *m_zeilen->geladen;
        fC0 = g.c0;
        fCS = g.cs;
        fMaxID = g.maxID;
        FAnzahlNichtGemahnt = g.nichtGemahnt;
        FAnzSprachenSI = g.sprachenSI;
        FAnzLeer = g.leer;
        FAnzSprachenBK = g.sprachenBK;
        FRefNiveaus = g.refNiveaus;
        fMSP = g.msp;
        return !fC0.Leer();
    }
    if (gelesen) {
        const bool wb = FSchulform == QLatin1String("WB");
        const bool ge = FSchulform == QLatin1String("GE");
        // The order must match the indices p[0] to p[19] below; a name added in the middle shifts
        // all later ones.
        static const char *const namen[] = {
            "FachKrz",         "FachSchriftlich",   "FachSchriftlichBA", "Fach_ID",         "IstSchriftlich",
            "IstSprache",      "Kursart",           "MdlPruefung",       "MdlPruefungFW",   "NoteAbschluss",
            "NoteAbschlussBA", "NoteMuendlich",     "NotePrfGesamt",     "NoteSchriftlich", "NotenKrz",
            "StatistikKrz",    "Unterichtssprache", "Warnung",           "Wochenstunden",   "Zeugnisbez"};
        constexpr size_t kSpalten = sizeof(namen) / sizeof(namen[0]);
        if (m_faecherSpalten.size() <= size_t(art))
            m_faecherSpalten.resize(size_t(art) + 1);
        // Positions are looked up once per query kind, since every row of a kind has the same
        // columns. A column missing from the query is stored as -1.
        std::vector<int> p = m_faecherSpalten[size_t(art)];
        if (p.size() != kSpalten) {
            p.clear();
            for (const char *n : namen)
                p.push_back(rs->indexOf(QLatin1String(n)));
            // A result without columns would store -1 for everything and spoil later loads, so it
            // is not remembered.
            if (!rs->columns.isEmpty())
                m_faecherSpalten[size_t(art)] = p;
        }
        const int cFachKrz = p[0], cFachSchriftlich = p[1], cFachSchriftlichBA = p[2], cFach_ID = p[3],
                  cIstSchriftlich = p[4], cIstSprache = p[5], cKursart = p[6], cMdlPruefung = p[7],
                  cMdlPruefungFW = p[8], cNoteAbschluss = p[9], cNoteAbschlussBA = p[10],
                  cNoteMuendlich = p[11], cNotePrfGesamt = p[12], cNoteSchriftlich = p[13], cNotenKrz = p[14],
                  cStatistikKrz = p[15], cUnterichtssprache = p[16], cWarnung = p[17], cWochenstunden = p[18],
                  cZeugnisbez = p[19];
        const bool mitWarnung = cWarnung >= 0;
        auto txt = [](const QVariantList &row, int i) { return i < 0 ? QString() : row.at(i).toString(); };
        auto num = [](const QVariantList &row, int i) { return i < 0 ? 0 : row.at(i).toInt(); };
        // SprachBeginn may read the language rows into the same cache during this loop. s_id
        // already equals FS_ID, so nothing is cleared and rs stays valid; FS_ID must not change in
        // here.
        for (const auto &row : rs->rows) {
            QString code = txt(row, cStatistikKrz);
            const bool sprache = txt(row, cIstSprache) == QLatin1String("+");
            if (!FIst_BK && sprache) {
                // A bare letter gets its start year from the language sequence: "F" with a start
                // in 6 becomes "F6", which FachHinzufuegen takes apart again. SprachBeginn does
                // the counting here; codes that already have a digit are counted below.
                if (code.size() == 1) {
                    int b = SprachBeginn(code);
                    if (b > 0)
                        code += QString::number(b);
                } else if (code.size() > 1) {
                    const QChar c = code.at(1);
                    if (c.isDigit()) {
                        if (c.digitValue() <= 10)
                            ++FAnzSprachenSI;
                    } else {
                        // A second character that is no digit makes the language code unusable.
                        // The empty code then fails the test below unless one of the school type
                        // exceptions applies.
                        code.clear();
                    }
                }
            }
            const int fachId = num(row, cFach_ID);
            const int g = FaechergruppeVonFach(fachId);
            const QString kursart = txt(row, cKursart).trimmed();
            // At WB every row is taken. Elsewhere a row needs a code and a subject group other
            // than the three excluded ones; at GE a Kursart that IstHauptkursart accepts is enough
            // by itself. FaechergruppeVonFach returns 1000 when there are no subject properties,
            // so without them the second condition fails.
            bool nehmen = wb || (!code.isEmpty() && g != 1000 && g != 1100 && g != 1400) ||
                          (ge && IstHauptkursart(kursart));
            if (!nehmen)
                continue;

            TFachEingabe e;
            e.Fach_ID = fachId;
            e.Fach = code;
            e.FachKrz = txt(row, cFachKrz);
            e.Fachname = txt(row, cZeugnisbez).trimmed();
            e.IstSprache = sprache;
            e.Unterichtssprache = txt(row, cUnterichtssprache);
            e.Gemahnt = mitWarnung && txt(row, cWarnung) == QLatin1String("+");
            e.Fachgruppe_ID = g;
            auto notenText = [](QString t) {
                // A grade of two or more characters beginning with 1 to 6 is cut to that digit.
                t = t.trimmed();
                // For example "2+" and "2-" become "2", while "AT" does not begin with a digit and
                // stays whole for the comparison with FTextNoten.
                if (t.size() >= 2 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('6'))
                    t = t.left(1);
                return t;
            };
            if (art == kZP10 || art == kBKAbschluss) {
                QString mdl = txt(row, cNoteMuendlich).trimmed();
                // No oral grade is normal, but with an oral examination entered it is due; "?"
                // carries that to pruefNote, which makes it 999.
                if (mdl.isEmpty() && (txt(row, cMdlPruefung) == QLatin1String("+") ||
                                      txt(row, cMdlPruefungFW) == QLatin1String("+")))
                    mdl = QStringLiteral("?");
                e.NoteMdlText = mdl;
                QString abschl = txt(row, cNoteAbschluss).trimmed();
                // Unlike the oral grade, a final grade is due for every examination subject, so an
                // empty one becomes "?" without a further condition.
                e.NoteAbschlText = abschl.isEmpty() ? QStringLiteral("?") : abschl;
                e.Gewichtung = 1;
                e.GewichtungFHR = 0;
                e.NoteKrz = txt(row, cNotenKrz).trimmed();
                if (art == kBKAbschluss) {
                    e.IstSchriftlich = txt(row, cFachSchriftlich) == QLatin1String("+");
                    QString ges = txt(row, cNotePrfGesamt).trimmed();
                    // Reads e.IstSchriftlich, which must therefore be set first: the overall
                    // examination grade is due for written subjects and otherwise stays empty.
                    if (ges.isEmpty() && e.IstSchriftlich)
                        ges = QStringLiteral("?");
                    e.NotePrfGesamtText = ges;
                    QString ba = txt(row, cNoteAbschlussBA).trimmed();
                    e.NoteAbschlBAText = ba.isEmpty() ? QStringLiteral("?") : ba;
                    e.Prf10Fach = QStringLiteral("-");
                    e.Gewichtung = GewichtungBBVonFach(fachId);
                    e.GewichtungFHR = GewichtungABVonFach(fachId);
                    e.Kursart = kursart;
                    // In these branches the BA final grade takes the place of the prior grade. The
                    // BA field is then reset, so FachHinzufuegen leaves NoteAbschlBA empty and the
                    // grade is not held twice.
                    if (IstBANotenGliederung()) {
                        e.NoteKrz = *e.NoteAbschlBAText;
                        e.NoteAbschlBAText.reset();
                    }
                    e.NoteKrz = notenText(e.NoteKrz);
                    e.IstSchriftlichBA = txt(row, cFachSchriftlichBA) == QLatin1String("+") &&
                                         (FSchulgliederung == QLatin1String("C01") ||
                                          FSchulgliederung == QLatin1String("D01"));
                } else {
                    e.Prf10Fach = QStringLiteral("+");
                    e.IstSchriftlich = txt(row, cIstSchriftlich) == QLatin1String("+");
                }
                e.NoteSchrText = txt(row, cNoteSchriftlich).trimmed();
            } else {
                if (FIst_BK) {
                    e.Prf10Fach = QStringLiteral("-");
                    e.Gewichtung = GewichtungBBVonFach(fachId);
                    e.GewichtungFHR = GewichtungABVonFach(fachId);
                    e.NoteKrz = notenText(txt(row, cNotenKrz));
                } else {
                    QString s = txt(row, cIstSchriftlich);
                    e.Prf10Fach = s.isEmpty() ? QStringLiteral("-") : s;
                    e.NoteKrz = txt(row, cNotenKrz).trimmed();
                }
                e.Kursart = kursart;
                e.Wochenstd = num(row, cWochenstunden);
            }
            FachHinzufuegen(e);
        }
    }
    // Adds the languages that no row of the loop has counted, so it must run after all subjects
    // are in fC0.
    FAnzSprachenSI += SprachenfolgeLaden();
    fMSP = FAnzSprachenSI > 1;
    // Stored last, when the start years are in the tables and the counters are final. The values
    // are matched to the fields of Geladen by position, so both lists must keep the same order.
    // After a failed read nothing is stored.
    if (gelesen && Merken)
        m_zeilen->geladen = SchuelerZeilen::Geladen{art,
                                                    FA_ID,
                                                    FSchulform,
                                                    FSchulgliederung,
                                                    fPruefOrdnung,
                                                    FTextNoten,
                                                    FVolljaehrig,
                                                    FIst_BK,
                                                    FBKGliederung,
                                                    fC0,
                                                    fCS,
                                                    fMaxID,
                                                    FAnzahlNichtGemahnt,
                                                    FAnzSprachenSI,
                                                    FAnzLeer,
                                                    FAnzSprachenBK,
                                                    FRefNiveaus,
                                                    fMSP};
    return !fC0.Leer();
}

// Turns one accepted input into a table row, works out its subject groups and grades, and appends
// it to fC0 and fCS under the same ID. It may drop the subject instead, because of its Kursart or
// its grade; that happens before an ID is taken, so the IDs have no gaps.
void TPruefSchuelerDaten::FachHinzufuegen(const TFachEingabe &e)
{
    const bool wb = FSchulform == QLatin1String("WB");
    const QString kursart = e.Kursart.trimmed();
    if (!wb && !IstHauptkursart(kursart))
        return;
    const bool wp2 = kursart.startsWith(QLatin1String("WPII"));
    double v;
    // Has to come before NoteAlsZahl, as these texts are not grades with a number. "AT" goes on
    // with 0, a value WertVergleichen ignores for "<" and "<=".
    if (FTextNoten.contains(e.NoteKrz)) {
        if (e.NoteKrz != QLatin1String("AT"))
            return;
        v = 0;
    } else {
        v = NoteAlsZahl(e.NoteKrz, FSchulgliederung);
        // At BK a subject without a grade is counted and left out, unless it is in group 1700 or
        // already has a written grade. At other schools the row is kept with an empty Note.
        if (FIst_BK && v == 999 && e.Fachgruppe_ID != 1700 && e.NoteSchrText.isEmpty()) {
            ++FAnzLeer;
            return;
        }
    }

    TFachZeile z;
    z.ID = ++fMaxID;
    z.Fach_ID = e.Fach_ID;
    z.FachKrz = e.FachKrz;
    z.Fach = e.Fach;
    // The suffix keeps a WPII course apart from the same subject taken as another course.
    z.FachIntern = e.FachKrz + (wp2 ? QStringLiteral("WP2") : QString());
    z.Fachname = e.Fachname;
    z.Fachgruppe = e.IstSprache ? QStringLiteral("FS") : FachgruppeVonFach(e.Fach);
    z.FachgruppeIntern = z.Fachgruppe;

    // FachgruppeIntern starts as the plain group and is narrowed here, while FachgruppeIntern2 is
    // a wider group: BI, CH and PH get "BCP" and "NW", other NW subjects "NW" twice. WN joins "NW"
    // and GS joins PL in "GP" through FachgruppeIntern2 alone.
    if (z.Fachgruppe == QLatin1String("NW")) {
        z.FachgruppeIntern2 = QStringLiteral("NW");
        if (e.Fach == QLatin1String("BI") || e.Fach == QLatin1String("CH") || e.Fach == QLatin1String("PH"))
            z.FachgruppeIntern = QStringLiteral("BCP");
    } else if (z.Fachgruppe == QLatin1String("WN")) {
        z.FachgruppeIntern2 = QStringLiteral("NW");
    } else if (z.Fachgruppe == QLatin1String("GS") || z.Fachgruppe == QLatin1String("PL")) {
        z.FachgruppeIntern2 = QStringLiteral("GP");
    }

    if (z.Fachgruppe == QLatin1String("FS")) {
        const bool gy = FSchulform == QLatin1String("GY");
        const bool gyge = gy || FSchulform == QLatin1String("GE");
        // From here Fach is the bare letter, without the start year, so rules can compare
        // languages by letter. The year is read from e.Fach, which still has the digit.
        z.FremdspracheKrz = e.Fach.left(1);
        z.Fach = z.FremdspracheKrz;
        if (!wp2)
            z.FachIntern = z.FremdspracheKrz;
        // The digit is the start year, with 1 standing for 11, as SprachBeginn shortens it. At GY
        // "F8" gives start 8, "FSI" and "FS89"; "S1" gives start 11 and "NS". At schools other
        // than GY and GE the "FS89" mark belongs to a start in 9 instead of 8.
        if (e.Fach.size() >= 2 && e.Fach.at(1) >= QLatin1Char('1') && e.Fach.at(1) <= QLatin1Char('9')) {
            int b = e.Fach.at(1).digitValue();
            if (b == 1)
                b = 11;
            z.BeginnJahrgang = b;
            if (b < (gy ? 10 : 11)) {
                z.FachgruppeIntern = QStringLiteral("FSI");
                if (b == (gyge ? 8 : 9))
                    z.FachgruppeIntern2 = QStringLiteral("FS89");
            } else {
                z.FachgruppeIntern = QStringLiteral("NS");
            }
        }
        // Covers the digit 0, which the range above leaves out: the language becomes "NS" here and
        // no start year is set from the code.
        if (gyge && e.Fach.size() >= 2 &&
            (e.Fach.at(1) == QLatin1Char('0') || e.Fach.at(1) == QLatin1Char('1')))
            z.FachgruppeIntern = QStringLiteral("NS");
    }

    z.Unterichtssprache = e.Unterichtssprache.isEmpty() ? QStringLiteral("D") : e.Unterichtssprache;
    z.Kursart = kursart;
    // A missing grade stays an empty Note, so Text gives empty text for it and Zahl gives 0
    // instead of 999.
    if (v != 999)
        z.Note = v;
    // Depends on FVolljaehrig, which is why the snapshot is compared on it too.
    if (!FVolljaehrig && v >= 5.0 && !e.Gemahnt)
        ++FAnzahlNichtGemahnt;
    z.Gemahnt = plusMinus(e.Gemahnt);
    z.NoteKrz = e.NoteKrz;
    z.IstSchriftlich = plusMinus(e.IstSchriftlich);
    z.IstSchriftlichBA = plusMinus(e.IstSchriftlichBA);
    // For a written subject an empty text means due but missing and becomes 999; for any other
    // subject NoteSchr stays empty even if a text was given.
    if (e.IstSchriftlich || e.IstSchriftlichBA)
        z.NoteSchr = e.NoteSchrText.isEmpty() ? 999.0 : NoteAlsZahl(e.NoteSchrText, QString());
    // An examination grade counts as given when its text is not empty ("?": due but missing).
    auto gegeben = [](const std::optional<QString> &t) { return t && !t->isEmpty(); };
    if (gegeben(e.NoteMdlText))
        z.NoteMdl = pruefNote(*e.NoteMdlText);
    if (gegeben(e.NotePrfGesamtText))
        z.NotePrfGesamt = pruefNote(*e.NotePrfGesamtText);
    if (gegeben(e.NoteAbschlText))
        z.NoteAbschl = int(pruefNote(*e.NoteAbschlText));
    if (gegeben(e.NoteAbschlBAText))
        z.NoteAbschlBA = int(pruefNote(*e.NoteAbschlBAText));
    z.Wochenstd = e.Wochenstd;
    // Outside BK a weight of 0 is replaced by 1, so the subject still counts; at BK 0 is a valid
    // weight and is kept.
    z.Gewichtung = (FIst_BK || e.Gewichtung != 0) ? e.Gewichtung : 1;
    z.GewichtungFHR = e.GewichtungFHR;
    z.Fachgruppe_ID = e.Fachgruppe_ID;
    z.Prf10Fach = e.Prf10Fach;
    // fC0 is the working table and fCS the saved one. They are linked by ID, which
    // SprachenfolgeLaden relies on when it updates both.
    fC0.Anhaengen(z);
    fCS.Anhaengen(std::move(z));
}

// Start year of a language as one digit for the subject code, or -1 when the student has no such
// language. A hit also raises FAnzSprachenSI, so this is not a mere lookup and must not be called
// a second time for the same row.
int TPruefSchuelerDaten::SprachBeginn(const QString &Fach)
{
    const QString letter = Fach.left(1);
    for (const auto &s : Sprachenfolge()) {
        if (s.Sprache.compare(letter, Qt::CaseInsensitive) != 0)
            continue;
        int j = jahrgangZahl(s.ASDJahrgangVon);
        // Keeps the year to one digit: 11 becomes 1, which FachHinzufuegen turns back into 11. 10
        // becomes 0, for which the caller appends nothing; at GY and GE SprachenfolgeLaden sets
        // that start later.
        if (j > 9)
            j -= 10;
        // Starts in 2 to 4 are treated as a start in 5.
        if (j >= 2 && j <= 4)
            j = 5;
        ++FAnzSprachenSI;
        return j;
    }
    return -1;
}

// Completes the language rows of fC0 from the language sequence and returns how many languages the
// subject loop has not counted yet. It also sets FAnzSprachenBK and gathers the distinct reference
// levels that ReferenzniveauErreicht compares.
int TPruefSchuelerDaten::SprachenfolgeLaden()
{
    FAnzSprachenBK = 0;
    FRefNiveaus.clear();
    int anzahl = 0;
    const bool wb = FSchulform == QLatin1String("WB");
    const bool gyge = FSchulform == QLatin1String("GY") || FSchulform == QLatin1String("GE");
    // Copies the whole row to its twin in fCS. Every change to *z below needs this call, or the
    // saved table would bring back the old values.
    auto csAbgleich = [this](const TFachZeile &z) {
        if (TFachZeile *c = fCS.Suchen(z.ID))
            *c = z;
    };
    for (const auto &s : Sprachenfolge()) {
        if (!s.Referenzniveau.isEmpty() && !FRefNiveaus.contains(s.Referenzniveau))
            FRefNiveaus << s.Referenzniveau;
        ++FAnzSprachenBK;
        TFachZeile *z = nullptr;
        const QString letter = s.Sprache.left(1);
        for (auto &r : fC0)
            if (!letter.isEmpty() && r.FremdspracheKrz == letter) {
                // The first row of the language is the one updated. The pointer stays good because
                // no row is added to or removed from fC0 in this method.
                z = &r;
                break;
            }
        // At WB just the language with number 1 matters. It is set to a start in 5 whatever the
        // record says, and the loop ends there, so the result is at most 1.
        if (wb) {
            if (s.ReihenfolgeNr != 1)
                continue;
            if (z) {
                z->FachgruppeIntern = QStringLiteral("FSI");
                z->BeginnJahrgang = 5;
                csAbgleich(*z);
            }
            ++anzahl;
            break;
        }
        const int von = jahrgangZahl(s.ASDJahrgangVon);
        if (von <= 9) {
            // A language begun by year 9 without a subject row has been given up; it still counts,
            // and nothing else has counted it.
            if (!z) {
                ++anzahl;
            } else if (z->BeginnJahrgang == 0) {
                // A start year of 0 means the subject code had no usable digit, as with a bare "F"
                // at BK, where FaecherLaden does not ask SprachBeginn. A row that already has a
                // start year was counted in the subject loop and is skipped here.
                z->FachgruppeIntern = QStringLiteral("FSI");
                if (s.ASDJahrgangVon == (gyge ? QLatin1String("08") : QLatin1String("09")))
                    z->FachgruppeIntern2 = QStringLiteral("FS89");
                z->BeginnJahrgang = von;
                csAbgleich(*z);
                ++anzahl;
            }
        } else if (gyge && z) {
            z->FachgruppeIntern = QStringLiteral("NS");
            z->BeginnJahrgang = IstGOStB10() ? 10 : 11;
            // The saved copy keeps the loaded state, so trials of the re-examination search see it too.
            csAbgleich(*z);
        }
        // The sequence number is stored as text, as Reihenfolge is a text column.
        if (FIst_BK && z) {
            z->Reihenfolge = QString::number(s.ReihenfolgeNr);
            csAbgleich(*z);
        }
    }
    return anzahl;
}

// --- service operations ----------------------------------------------------------------------

bool TPruefSchuelerDaten::IstGOStB10() const
{
    return fPruefOrdnung.startsWith(QLatin1String("APO-GOSt(B)10"), Qt::CaseInsensitive);
}

// The test looks for Teil anywhere in Text, not for a whole list entry.
void TPruefSchuelerDaten::AnhaengenWennFehlt(const QString &Teil, QString &Text)
{
    if (!Text.contains(Teil))
        Text += Teil;
}

// Branches in which FaecherLaden uses the BA final grade as the subject's grade.
bool TPruefSchuelerDaten::IstBANotenGliederung() const
{
    switch (FBKGliederung) {
    case glA01:
    case glA03:
    case glA04:
    case glA05:
    case glA06:
    case glA07:
    case glA12:
    case glA13:
    case glB06:
    case glB07:
        return true;
    default:
        return false;
    }
}

// Whether a value counts as a given grade: not invalid, null or empty, and not 999. A 0, as stored
// for "AT", counts as given, and so does a text that is no number.
bool TPruefSchuelerDaten::FeldHatNote(const QVariant &wert)
{
    if (!wert.isValid() || wert.isNull() || wert.toString().isEmpty())
        return false;
    bool ok = false;
    double d = wert.toDouble(&ok);
    return !(ok && d == 999);
}

bool TPruefSchuelerDaten::FeldHatNote(const TFachZeile &z, const QString &feld)
{
    return FeldHatNote(z.Wert(feld));
}

bool TPruefSchuelerDaten::IstInListe(const QString &Wert, const QString &Liste)
{
    static const QRegularExpression trenner(QStringLiteral("[;\\s]+"));
    // The split list stays in FPruefOrdListe after the call and is replaced by the next one.
    // Semicolons and white space both separate, so "A;B C" has three entries; the comparison is
    // case-sensitive and needs a whole entry.
    FPruefOrdListe = Liste.split(trenner, Qt::SkipEmptyParts);
    return FPruefOrdListe.contains(Wert);
}

bool TPruefSchuelerDaten::BeginntMitPraefix(const QString &Text, const QString &Praefixe)
{
    // Empty parts must be skipped, since every text starts with an empty prefix.
    for (const QString &p : Praefixe.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (Text.startsWith(p, Qt::CaseInsensitive))
            return true;
    return false;
}

// The column is looked up once outside the loop; an unknown name reads as empty text in every row.
int TPruefSchuelerDaten::AnzahlMitWert(const TFachTabelle &t, const QString &feld, const QString &wert)
{
    const FachSpalte *f = spalteVonName(feld);
    return int(std::count_if(t.begin(), t.end(),
                             [&](const TFachZeile &z) { return spaltenTextGleich(z, f, wert); }));
}

// Takes the first row of the subject whose Kursart is accepted; an empty result means there is
// none.
void TPruefSchuelerDaten::KursartVonFach(const TFachTabelle &t, const QString &Fach, QString &Kursart)
{
    Kursart.clear();
    for (const auto &z : t)
        if (z.Fach == Fach && IstHauptkursart(z.Kursart)) {
            Kursart = z.Kursart;
            return;
        }
}

// An empty wert switches the column test off, so all rows with an accepted Kursart are listed; it
// does not search for empty columns.
void TPruefSchuelerDaten::IDsHauptkurse(const TFachTabelle &t, const QString &feld, QString &IDs,
                                        const QString &wert)
{
    IDs.clear();
    const FachSpalte *f = spalteVonName(feld);
    for (const auto &z : t)
        if ((wert.isEmpty() || spaltenTextGleich(z, f, wert)) && IstHauptkursart(z.Kursart))
            idAnhaengen(IDs, z.ID);
}

// With laenge above 0 just the first laenge characters are compared: at 1, "GK" is cut to "G". A
// wert longer than laenge can then not match. Here an empty wert does find empty columns.
void TPruefSchuelerDaten::IDsMitWert(const TFachTabelle &t, const QString &feld, QString &IDs, int laenge,
                                     const QString &wert)
{
    IDs.clear();
    const FachSpalte *f = spalteVonName(feld);
    for (const auto &z : t) {
        QString v = spaltenText(z, f);
        if (laenge > 0)
            v = v.left(laenge);
        if (v == wert)
            idAnhaengen(IDs, z.ID);
    }
}

// Looks for the lowest grade, leaving out one ID and, if wert is not empty, all rows with another
// column value. The result is in ID and, for the caller to read, in FBesteNote.
void TPruefSchuelerDaten::BestesFach(const TFachTabelle &t, const QString &feld, QString &ID,
                                     int ausgeschlossen, const QString &wert)
{
    // The values left when no row qualifies; 1000 is above every grade, even 999, so the first
    // candidate replaces it.
    ID = QStringLiteral("-1");
    FBesteNote = 1000;
    const FachSpalte *f = spalteVonName(feld);
    for (const auto &z : t) {
        if (z.ID == ausgeschlossen || !IstHauptkursart(z.Kursart))
            continue;
        if (!wert.isEmpty() && !spaltenTextGleich(z, f, wert))
            continue;
        const double n = z.Note.value_or(0);
        // Strictly less, so the first row in table order wins among equal grades. An empty grade
        // enters as 0.
        if (n < FBesteNote) {
            FBesteNote = n;
            ID = QString::number(z.ID);
        }
    }
}

// Lists the rows whose column passes WertVergleichen, apart from one ID. Empty grades read as 0
// and so do not match "<" or "<=".
void TPruefSchuelerDaten::IDsMitVergleich(const TFachTabelle &t, const QString &feld, QString &IDs,
                                          int ausgeschlossen, double grenze, const QString &op)
{
    IDs.clear();
    const FachSpalte *f = spalteVonName(feld);
    for (const auto &z : t)
        if (z.ID != ausgeschlossen && WertVergleichen(spaltenZahl(z, f), grenze, op))
            idAnhaengen(IDs, z.ID);
}

// The hits keep the order of IDs, not that of the table, and IDs no longer in the table are
// dropped.
void TPruefSchuelerDaten::IDsAusListeMitVergleich(const TFachTabelle &t, const QString &IDs, QString &Treffer,
                                                  double grenze, const QString &op, const QString &feld)
{
    Treffer.clear();
    const FachSpalte *f = spalteVonName(feld);
    for (const QString &s : idListe(IDs)) {
        const TFachZeile *z = t.Suchen(s.toInt());
        if (z && WertVergleichen(spaltenZahl(*z, f), grenze, op))
            idAnhaengen(Treffer, z->ID);
    }
}

void TPruefSchuelerDaten::FaecherVerschieben(TFachTabelle &von, TFachTabelle &nach, const QString &IDs)
{
    // idListe gives a separate list of texts, so changing the tables does not disturb the loop. An
    // ID that is listed twice is not found the second time and is skipped.
    for (const QString &s : idListe(IDs)) {
        const int id = s.toInt();
        const TFachZeile *z = von.Suchen(id);
        if (!z)
            continue;
        // A row with 999 stays where it is and is reported, so it may still be in von after the
        // call.
        if (z->Note && *z->Note == 999) {
            MeldungHinzu(QStringLiteral("Falsche Note (\"%1\") in %2").arg(z->NoteKrz, z->Fachname));
            continue;
        }
        // Copy before deleting, because z points into von. A row already in nach is not added
        // again but still leaves von.
        if (!nach.Suchen(id))
            nach.Anhaengen(*z);
        von.Loeschen(id);
    }
}

void TPruefSchuelerDaten::FaecherEntfernen(TFachTabelle &t, const QString &IDs)
{
    for (const QString &s : idListe(IDs))
        t.Loeschen(s.toInt());
}

// Replaces Text with, for example, "5 in Mathematik;" and leaves it alone when the ID is not
// found. AusgleichsfachMelden cuts off the closing semicolon, so it has to stay the last
// character.
void TPruefSchuelerDaten::NoteInFachText(const TFachTabelle &t, int ID, QString &Text)
{
    if (const TFachZeile *z = t.Suchen(ID))
        Text = z->NoteKrz + QStringLiteral(" in ") + z->Fachname + QLatin1Char(';');
}

void TPruefSchuelerDaten::WertInFachText(const TFachTabelle &t, int ID, QString &Text, const QString &feld)
{
    if (const TFachZeile *z = t.Suchen(ID))
        Text = z->Text(feld) + QStringLiteral(" in ") + z->Fachname + QLatin1Char(';');
}

int TPruefSchuelerDaten::AnzahlUnter(const TFachTabelle &t, int grenze, const QString &feld)
{
    int n = 0;
    for (const auto &z : t) {
        const QVariant v = z.Wert(feld);
        // Empty grades are not counted. The cut to int comes before the comparison, so with a
        // limit of 5 a grade of 4.7 becomes 4 and counts.
        if (v.isValid() && !v.toString().isEmpty() && int(v.toDouble()) < grenze)
            ++n;
    }
    return n;
}

bool TPruefSchuelerDaten::ReferenzniveauErreicht(const QString &niveau) const
{
    // Compares the levels as text, which works because they sort by letter and then digit: "B2"
    // reaches "B1", "A2" does not.
    for (const QString &r : FRefNiveaus)
        if (QString::compare(r, niveau, Qt::CaseSensitive) >= 0)
            return true;
    return false;
}

void TPruefSchuelerDaten::FachZuFachKrz(const TFachTabelle &t, const QString &FachKrz, QString &Fach)
{
    Fach.clear();
    for (const auto &z : t)
        if (z.FachKrz == FachKrz) {
            Fach = z.Fach;
            return;
        }
}

// Adds the compensating subject to a text built by NoteInFachText or WertInFachText and reports
// it. Just the first ID of the list is used. If the list is empty or the subject is not in t, Text
// is neither changed nor reported.
void TPruefSchuelerDaten::AusgleichsfachMelden(const QString &IDs, TFachTabelle &t, bool loeschen,
                                               QString &Text)
{
    const QStringList ids = idListe(IDs);
    if (ids.isEmpty())
        return;
    const int id = ids.first().toInt();
    const TFachZeile *z = t.Suchen(id);
    if (!z)
        return;
    // Removes the closing semicolon, so "5 in Mathematik;" becomes "5 in Mathematik,
    // Ausgleichsfach Deutsch;" and stays one message.
    Text.chop(1);
    Text += QStringLiteral(", Ausgleichsfach ") + z->Fachname + QLatin1Char(';');
    MeldungenAusListe(QStringLiteral("Hinweis: "), Text);
    // Comes last, as z points into t and its name is needed above. The subject can then not serve
    // as compensation a second time.
    if (loeschen)
        t.Loeschen(id);
}

void TPruefSchuelerDaten::MeldungenAusListe(const QString &Kopf, QString &Liste)
{
    if (!Kopf.isEmpty())
        MeldungHinzu(Kopf);
    // Empty parts are not skipped here, so the closing semicolon leads to one more call with an
    // empty text.
    for (const QString &s : Liste.split(QLatin1Char(';')))
        MeldungHinzu(s);
    // Emptied so that the caller can go on collecting without reporting the same messages twice.
    Liste.clear();
}

// --- lookups the engine answers from the catalogue module and the subject properties -------------

QString TPruefSchuelerDaten::FachgruppeVonFach(const QString &fach)
{
    // Answers are kept by subject code, including an empty one, until FachEigenschaftenNeuLesen
    // clears them.
    auto it = m_fachgruppen.constFind(fach);
    if (it != m_fachgruppen.cend())
        return *it;
    // A client set on this object takes precedence over the global one; with neither, the group is
    // empty.
    rest::TDM_REST *r = FREST ? FREST : rest::DM_REST;
    const QString gruppe = r ? r->FachgruppeAusFach(fach) : QString();
    m_fachgruppen.insert(fach, gruppe);
    return gruppe;
}

int TPruefSchuelerDaten::FaechergruppeVonFach(int fach_ID)
{
    TFachEigenschaften *fe = FachEigenschaftenObjekt();
    // Not stored in the cache, so the real group is found once a connection exists.
    if (!fe)
        return 1000;
    if (!FIst_BK) {
        auto it = m_faechergruppen.constFind(fach_ID);
        if (it != m_faechergruppen.cend())
            return *it;
        const int g = fe->Faechergruppe(fach_ID);
        m_faechergruppen.insert(fach_ID, g);
        return g;
    }
    // Vocational subjects may be overridden per branch and trade class: both are part of the key.
    const std::pair<QString, qint64> schluessel{fe->Gliederung(),
                                                (qint64(fe->Fachklasse_ID()) << 32) | quint32(fach_ID)};
    auto it = m_bkFaechergruppen.constFind(schluessel);
    if (it != m_bkFaechergruppen.cend())
        return *it;
    const int g = fe->Faechergruppe(fach_ID);
    m_bkFaechergruppen.insert(schluessel, g);
    return g;
}

// Without subject properties this weight is 0 but the one of GewichtungBBVonFach is 1.
int TPruefSchuelerDaten::GewichtungABVonFach(int fach_ID)
{
    return FachEigenschaftenObjekt() ? FachEigenschaftenObjekt()->GewichtungAB(fach_ID) : 0;
}

int TPruefSchuelerDaten::GewichtungBBVonFach(int fach_ID)
{
    return FachEigenschaftenObjekt() ? FachEigenschaftenObjekt()->GewichtungBB(fach_ID) : 1;
}

TFachEigenschaften *TPruefSchuelerDaten::FachEigenschaftenObjekt()
{
    // Created on first use and kept. It stays null without a connection, so callers have to check;
    // it also stays bound to the connection it was opened with until FachEigenschaftenNeuLesen
    // drops it.
    if (!m_fachEigenschaften && FConTessil) {
        m_fachEigenschaften = std::make_unique<TFachEigenschaften>();
        m_fachEigenschaften->Open(FConTessil);
    }
    return m_fachEigenschaften.get();
}

// The cached groups were derived from the properties and must go with them. The object is opened
// again by the next lookup.
void TPruefSchuelerDaten::FachEigenschaftenNeuLesen()
{
    m_fachEigenschaften.reset();
    m_fachgruppen.clear();
    m_faechergruppen.clear();
    m_bkFaechergruppen.clear();
}

} // namespace rules
