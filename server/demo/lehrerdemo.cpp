/*
 * Fills the teacher tables of a school that already has teachers, terms, courses and grades, and
 * draws small grey portraits as JPEG files without an image library. writeTeacherRows runs one
 * TeacherRowWriter, which loads the teacher IDs once and then works through its steps in a fixed
 * order. Those steps share one random generator, so adding, dropping or moving a draw changes the
 * values that later steps produce. portraitJpeg paints the pixels with a generator of its own and
 * hands them to encodeJpeg, which builds the file from the tables and helpers above it.
 */
#include "server/demo/lehrerdemo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

// ---------------------------------------------------------------- JPEG

constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Kept in row order, as the coefficients are; encodeJpeg reorders it only when writing it to the
// file. Each value must stay between 1 and 255, since it is written as one byte and used as a
// divisor.
constexpr std::array<int, 64> kQuant = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

// The standard luminance tables: code counts per length and the symbols.
constexpr std::array<quint8, 16> kDcBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// For the DC value the symbol is the category itself, the number of extra bits that follow. The
// counts above add up to these 12 symbols.
constexpr std::array<quint8, 12> kDcVals = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The counts must add up to the length of kAcVals, here 162; huffmanCodes reads one symbol for
// each code counted and does not check the bound.
constexpr std::array<quint8, 16> kAcBits = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::array<quint8, 162> kAcVals = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// A Huffman code, right-aligned in bits. Length 0 marks a symbol that has no code, and writing it
// would put out nothing.
struct Code
{
    quint16 bits = 0;
    int length = 0;
};

// Builds the codes the way a decoder rebuilds them from the counts: count up within a length, then
// shift left for the next. In the DC table symbol 0 gets 00, symbols 1 to 5 get 010 to 110, and
// symbol 6 gets 1110. The result is indexed by symbol, not by position.
template <size_t N>
std::array<Code, 256> huffmanCodes(const std::array<quint8, 16> &counts, const std::array<quint8, N> &vals)
{
    std::array<Code, 256> out{};
    quint16 code = 0;
    size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < counts[size_t(len - 1)]; ++i)
            out[vals[k++]] = {code++, len};
        code <<= 1;
    }
    return out;
}

// Packs codes of varying length into bytes, highest bit first, and appends them to the caller's
// array. It holds only a reference, so the array must outlive it, and up to seven bits stay
// pending until finish() is called.
class BitWriter
{
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    void put(quint32 bits, int length)
    {
        // A length of 0 writes nothing, which is what a value of category 0 needs.
        for (int i = length - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((bits >> i) & 1u));
            if (++m_count == 8)
                byteFertig();
        }
    }
    // Fills the last byte with one bits, as JPEG asks: with five bits pending, three ones follow.
    // On a byte boundary nothing is added. The loop ends because a full byte sets m_count back to
    // 0.
    void finish()
    {
        while (m_count != 0)
            put(1, 1);
    }

private:
    void byteFertig()
    {
        m_out.append(char(m_byte));
        // A 0xFF in the scan is followed by a stuffed zero byte.
        if (m_byte == 0xff)
            m_out.append('\0');
        m_byte = 0;
        m_count = 0;
    }
    QByteArray &m_out;
    quint8 m_byte = 0;
    int m_count = 0;
};

// Writes one header segment. The length counts its own two bytes but not the marker: the 65 bytes
// of the quantisation table are announced as 67. The payload may therefore have at most 65533
// bytes.
void marker(QByteArray &out, quint8 type, const QByteArray &payload)
{
    out.append(char(0xff)).append(char(type));
    const int len = int(payload.size()) + 2;
    out.append(char(len >> 8)).append(char(len & 0xff));
    out.append(payload);
}

// Category and extra bits of a coefficient.
void magnitude(int v, int &category, quint32 &bits)
{
    // The category is the number of bits the absolute value needs: 5 gives 3, 0 gives 0.
    const int a = std::abs(v);
    category = 0;
    while ((1 << category) <= a)
        ++category;
    // Negative values are shifted up so that their top bit is 0, which is how a decoder tells the
    // sign. With category 3, 5 is written as 101, and -5 becomes -5 + 7 = 2, written as 010.
    bits = quint32(v >= 0 ? v : v + (1 << category) - 1) & ((1u << category) - 1u);
}

// Encodes one grey channel as a baseline JPEG. The pixels lie row by row, one byte each. Width and
// height must be multiples of 8, because the block loop reads full 8 x 8 blocks and would run past
// the edge otherwise.
QByteArray encodeJpeg(const std::vector<quint8> &pixels, int width, int height)
{
    static const auto dc = huffmanCodes(kDcBits, kDcVals);
    static const auto ac = huffmanCodes(kAcBits, kAcVals);
    QByteArray out;
    out.append(char(0xff)).append(char(0xd8));
    // The explicit length is needed because the payload contains zero bytes, at which a plain C
    // string would end.
    marker(out, 0xe0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    QByteArray dqt(1, '\0');
    // The file format wants the table in zigzag order, while the division below uses it in row
    // order.
    for (int i = 0; i < 64; ++i)
        dqt.append(char(kQuant[size_t(kZigzag[size_t(i)])]));
    marker(out, 0xdb, dqt);
    QByteArray sof;
    // The frame header puts the height before the width, each as two bytes, high byte first.
    sof.append(char(8)).append(char(height >> 8)).append(char(height & 0xff));
    sof.append(char(width >> 8)).append(char(width & 0xff));
    // One component with ID 1, no subsampling, quantisation table 0.
    sof.append(char(1)).append(char(1)).append(char(0x11)).append(char(0));
    marker(out, 0xc0, sof);
    // Both Huffman tables share one segment; the leading byte of each names it, 0x00 for DC table
    // 0 and 0x10 for AC table 0.
    QByteArray dht(1, char(0x00));
    dht.append(reinterpret_cast<const char *>(kDcBits.data()), 16);
    dht.append(reinterpret_cast<const char *>(kDcVals.data()), int(kDcVals.size()));
    dht.append(char(0x10));
    dht.append(reinterpret_cast<const char *>(kAcBits.data()), 16);
    dht.append(reinterpret_cast<const char *>(kAcVals.data()), int(kAcVals.size()));
    marker(out, 0xc4, dht);
    marker(out, 0xda, QByteArray("\x01\x01\x00\x00\x3f\x00", 6));

    // Appends straight behind the scan header, so all header segments have to be complete by now.
    BitWriter w(out);
    // The DC value of a block is stored as the difference from the block before it, starting from
    // 0. The blocks must therefore be coded in the order in which they are stored.
    int lastDc = 0;
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8) {
            std::array<double, 64> block{};
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    block[size_t(y * 8 + x)] = double(pixels[size_t((by + y) * width + bx + x)]) - 128.0;
            std::array<int, 64> q{};
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    // The cosine transform written out directly, 4096 products for each block.
                    // That is bearable for a 48 x 64 portrait with its 48 blocks, but slow for
                    // large pictures.
                    double sum = 0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            sum += block[size_t(y * 8 + x)] * std::cos((2 * x + 1) * u * M_PI / 16.0) *
                                   std::cos((2 * y + 1) * v * M_PI / 16.0);
                    // A flat block of grey 200 shows the scale: 64 times 72 is 4608, times 0.25
                    // and 0.5 is 576, and divided by 16 it gives a DC value of 36. Its other
                    // coefficients are 0.
                    const double cu = u == 0 ? M_SQRT1_2 : 1.0, cv = v == 0 ? M_SQRT1_2 : 1.0;
                    const double f = 0.25 * cu * cv * sum;
                    q[size_t(v * 8 + u)] = int(std::lround(f / kQuant[size_t(v * 8 + u)]));
                }
            }
            int category;
            quint32 bits;
            const int diff = q[0] - lastDc;
            lastDc = q[0];
            magnitude(diff, category, bits);
            w.put(dc[size_t(category)].bits, dc[size_t(category)].length);
            w.put(bits, category);
            int run = 0;
            for (int i = 1; i < 64; ++i) {
                // Reading in zigzag order moves the high frequencies, often zero after the
                // division, to the end, where one short code can cover them.
                const int c = q[size_t(kZigzag[size_t(i)])];
                if (c == 0) {
                    ++run;
                    continue;
                }
                // The symbol has only four bits for the run, so each 16 zeros beyond that are
                // written as 0xf0. A run of 20 before a value of category 2 gives one 0xf0 and
                // then the symbol 0x42.
                while (run > 15) {
                    w.put(ac[0xf0].bits, ac[0xf0].length);
                    run -= 16;
                }
                magnitude(c, category, bits);
                const int symbol = (run << 4) | category;
                w.put(ac[size_t(symbol)].bits, ac[size_t(symbol)].length);
                w.put(bits, category);
                run = 0;
            }
            // Zeros up to the end of the block shrink to the single end-of-block code. If
            // coefficient 63 itself is not zero, the block is full and the code must not follow.
            if (run > 0)
                w.put(ac[0].bits, ac[0].length);
        }
    }
    // Must come before the end marker, which starts on a byte boundary. The marker goes directly
    // into out, because the writer would stuff a zero behind its 0xFF.
    w.finish();
    out.append(char(0xff)).append(char(0xd9));
    return out;
}

// ---------------------------------------------------------------- rows

class TeacherRowWriter : DemoWriter
{
public:
    TeacherRowWriter(db::Connection &c, int term, quint32 seed)
        : DemoWriter(c), m_term(term), m_rng(seed ^ 0x4c45u)
    {
    }

    // The teacher list is loaded first because later steps index into it. The early return also
    // protects the steps that take a remainder by its size, which would otherwise divide by zero.
    void run()
    {
        m_teachers = ids(QStringLiteral("SELECT ID FROM K_Lehrer ORDER BY ID"));
        if (m_teachers.isEmpty())
            return;
        hours();
        functions();
        qualifications();
        consents();
        photos();
        courseTeachers();
        extraTeachers();
        gradeModulePasswords();
    }

private:
    static QString u8(const char *text) { return QString::fromUtf8(text); }

    QList<int> ids(const QString &sql, const QVariantList &params = {})
    {
        QList<int> out;
        for (const QVariantList &r : rows(sql, params))
            out << r.value(0).toInt();
        return out;
    }
    // Both bounds are included. The standard fixes the output of mt19937 but not of the
    // distribution, so the same seed can give other values with another standard library.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Reductions as rows behind the sums the term rows already carry; extra and credited hours of
    // the current term for some teachers, with the term rows' sums and remaining hours.
    void hours()
    {
        const char *entlastung[] = {"100", "200", "300"};
        int id = nextId("LehrerEntlastung");
        for (const QVariantList &r : rows(QStringLiteral(
                 "SELECT ID, Lehrer_ID, Jahr, Abschnitt, EntlastungStd FROM LehrerAbschnittsdaten "
                 "WHERE EntlastungStd > 0 ORDER BY ID"))) {
            // The reason follows the running row ID, not the teacher: ID 5 gives 5 % 3 = 2 and so
            // "300".
            const QString grund = QString::fromLatin1(entlastung[id % 3]);
            exec(QStringLiteral("INSERT INTO LehrerEntlastung (ID, Abschnitt_ID, Lehrer_ID, Jahr, Abschnitt, "
                                "EntlastungsgrundKrz, EntlastungStd) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {id++, r[0], r[1], r[2], r[3], grund, r[4]});
        }
        int mId = nextId("LehrerMehrleistung"), aId = nextId("LehrerAnrechnung");
        for (const QVariantList &r :
             rows(QStringLiteral("SELECT ID, Lehrer_ID, Jahr, Abschnitt FROM LehrerAbschnittsdaten WHERE "
                                 "Schuljahresabschnitts_ID=? ORDER BY Lehrer_ID"),
                  {m_term})) {
            const int lehrer = r[1].toInt();
            double mehr = 0, anr = 0;
            // Teachers 3, 8, 13 and so on get one or two extra hours.
            if (lehrer % 5 == 3) {
                mehr = 1.0 + range(0, 1);
                exec(QStringLiteral(
                         "INSERT INTO LehrerMehrleistung (ID, Abschnitt_ID, Lehrer_ID, Jahr, Abschnitt, "
                         "MehrleistungsgrundKrz, MehrleistungStd) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {mId++, r[0], lehrer, r[2], r[3],
                      lehrer % 2 ? QStringLiteral("100") : QStringLiteral("200"), mehr});
            }
            // Head and deputy, and a few teachers credited for a severe disability.
            const char *grund = lehrer == 1 ? "100" : lehrer == 2 ? "110" : lehrer % 7 == 4 ? "300" : nullptr;
            // Teacher 18 meets both conditions and gets extra hours as well as the 1.5 credited
            // ones, so the two amounts are kept apart until the sums are written.
            if (grund) {
                anr = lehrer == 1 ? 6.0 : lehrer == 2 ? 4.0 : 1.5;
                exec(QStringLiteral(
                         "INSERT INTO LehrerAnrechnung (ID, Abschnitt_ID, Lehrer_ID, Jahr, Abschnitt, "
                         "AnrechnungsgrundKrz, AnrechnungStd) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {aId++, r[0], lehrer, r[2], r[3], QString::fromLatin1(grund), anr});
            }
            // Both sums are set outright, while the remaining hours move from their old value: 2
            // extra and 1.5 credited hours raise RestStd by 0.5. This counts on a single run per
            // database. The COALESCE is needed because NULL plus a number stays NULL.
            if (mehr != 0 || anr != 0)
                exec(QStringLiteral("UPDATE LehrerAbschnittsdaten SET MehrleistungStd=?, AnrechnungStd=?, "
                                    "RestStd=COALESCE(RestStd, 0) + ? - ? WHERE ID=?"),
                     {mehr, anr, mehr, anr, r[0]});
        }
    }

    // Hands the functions out in sort order, the first to the first teacher and so on, until
    // either list ends. An existing catalogue is used as it is.
    void functions()
    {
        if (m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Schulfunktionen")).toInt() == 0) {
            const char *namen[] = {"Schulleitung",
                                   "Stellvertretende Schulleitung",
                                   "Ausbildungsbeauftragte/r",
                                   "Datenschutzbeauftragte/r",
                                   "Sicherheitsbeauftragte/r",
                                   "Beratungslehrkraft",
                                   "Vertrauenslehrkraft"};
            int i = 0;
            for (const char *n : namen) {
                // IDs can start at 1 because this branch runs only on an empty table.
                ++i;
                exec(QStringLiteral(
                         "INSERT INTO K_Schulfunktionen (ID, Bezeichnung, Sichtbar, Sortierung) VALUES "
                         "(?, ?, '+', ?)"),
                     {i, u8(n), i});
            }
        }
        const QList<int> funktionen =
            ids(QStringLiteral("SELECT ID FROM K_Schulfunktionen ORDER BY Sortierung, ID"));
        int id = nextId("LehrerFunktionen");
        for (int i = 0; i < std::min<int>(int(funktionen.size()), int(m_teachers.size())); ++i) {
            const QVariant abschnitt = m_c.scalar(
                QStringLiteral(
                    "SELECT ID FROM LehrerAbschnittsdaten WHERE Lehrer_ID=? AND Schuljahresabschnitts_ID=?"),
                {m_teachers[i], m_term});
            // A teacher without a row in the current term gets no function, and that function is
            // not passed on to the next teacher.
            if (abschnitt.isValid())
                exec(QStringLiteral(
                         "INSERT INTO LehrerFunktionen (ID, Abschnitt_ID, Funktion_ID) VALUES (?, ?, ?)"),
                     {id++, abschnitt, funktionen[i]});
        }
    }

    void qualifications()
    {
        // Grammar schools and all forms not named here, a missing one included, fall through to
        // GYGE.
        const QString form = m_c.scalar(QStringLiteral("SELECT SchulformKrz FROM EigeneSchule")).toString();
        const QString lehramt =
            form == QLatin1String("G")    ? QStringLiteral("GS")
            : form == QLatin1String("BK") ? QStringLiteral("BK")
            : form == QLatin1String("R") || form == QLatin1String("GE") || form == QLatin1String("H")
                ? QStringLiteral("HRSGE")
                : QStringLiteral("GYGE");
        // Teaching licences by subject as the statistics catalogue numbers them.
        const QHash<QString, QString> fach = {{QStringLiteral("D"), QStringLiteral("01")},
                                              {QStringLiteral("M"), QStringLiteral("02")},
                                              {QStringLiteral("E"), QStringLiteral("03")},
                                              {QStringLiteral("F"), QStringLiteral("04")}};
        for (const QVariantList &r : rows(QStringLiteral("SELECT ID, Faecher FROM K_Lehrer ORDER BY ID"))) {
            exec(QStringLiteral(
                     "INSERT INTO LehrerLehramt (Lehrer_ID, LehramtKrz, LehramtAnerkennungKrz) VALUES (?, ?, "
                     "'1')"),
                 {r[0], lehramt});
            // "D, M, D" gives 01 and 02: blanks are trimmed, repeats dropped and subjects outside
            // the table skipped. The list can therefore stay empty; the teacher then gets no
            // licence row, and the extra subject area below falls back to 01.
            QStringList codes;
            for (const QString &f : r[1].toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (const QString c = fach.value(f.trimmed()); !c.isEmpty() && !codes.contains(c))
                    codes << c;
            for (const QString &c : std::as_const(codes)) {
                exec(QStringLiteral("INSERT INTO LehrerLehramtLehrbef (Lehrer_ID, LehramtKrz, LehrbefKrz, "
                                    "LehrbefAnerkennungKrz) VALUES (?, ?, ?, '1')"),
                     {r[0], lehramt, c});
                // At the vocational college each licence is also entered as a subject area under
                // the same code.
                if (lehramt == QLatin1String("BK"))
                    exec(QStringLiteral("INSERT INTO LehrerLehramtFachr (Lehrer_ID, LehramtKrz, FachrKrz, "
                                        "FachrAnerkennungKrz) VALUES (?, ?, ?, '1')"),
                         {r[0], lehramt, c});
            }
            // A few hold a subject area besides their licences.
            if (lehramt != QLatin1String("BK") && r[0].toInt() % 6 == 1)
                exec(QStringLiteral("INSERT INTO LehrerLehramtFachr (Lehrer_ID, LehramtKrz, FachrKrz, "
                                    "FachrAnerkennungKrz) VALUES (?, ?, ?, '2')"),
                     {r[0], lehramt, codes.value(0, QStringLiteral("01"))});
        }
    }

    void consents()
    {
        // personArt is "S" for students or "L" for teachers. schluessel may be null and is then
        // stored as SQL NULL.
        struct Art
        {
            const char *personArt, *bezeichnung, *schluessel, *beschreibung;
        };
        const Art arten[] = {
            {"S", "Veröffentlichung von Fotos", "Foto",
             "Fotos der Schülerin oder des Schülers dürfen auf der Internetseite und im Jahrbuch "
             "erscheinen."},
            {"S", "Namensnennung auf der Internetseite", nullptr,
             "Der Name darf bei Berichten auf der Internetseite der Schule genannt werden."},
            {"L", "Foto im Lehrerzimmer-Aushang", nullptr, "Das Foto darf im Aushang der Schule erscheinen."},
            {"L", "Telefonnummer in der Kollegiumsliste", nullptr,
             "Die private Telefonnummer darf in der Kollegiumsliste stehen."}};
        int id = nextId("K_Datenschutz");
        int sort =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM K_Datenschutz")).toInt();
        // Both flags are read before the loop. Checked inside it, the first kind inserted for a
        // group would keep out the second.
        const bool schuelerDa =
            m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Datenschutz WHERE PersonArt='S'")).toInt() > 0;
        const bool lehrerDa =
            m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Datenschutz WHERE PersonArt='L'")).toInt() > 0;
        for (const Art &a : arten) {
            if ((a.personArt[0] == 'S' && schuelerDa) || (a.personArt[0] == 'L' && lehrerDa))
                continue;
            exec(QStringLiteral(
                     "INSERT INTO K_Datenschutz (ID, Bezeichnung, Schluessel, Beschreibung, PersonArt, "
                     "Sichtbar, Sortierung) VALUES (?, ?, ?, ?, ?, '+', ?)"),
                 {id++, u8(a.bezeichnung), a.schluessel ? QVariant(u8(a.schluessel)) : QVariant(),
                  u8(a.beschreibung), QString::fromLatin1(a.personArt), ++sort});
        }
        // Students of the current term: most were asked, some agreed.
        const QList<int> schueler =
            ids(QStringLiteral("SELECT DISTINCT S.ID FROM Schueler S, SchuelerLernabschnittsdaten A WHERE "
                               "A.Schueler_ID=S.ID AND "
                               "A.Schuljahresabschnitts_ID=? AND S.Status IN (2,6) ORDER BY S.ID"),
                {m_term});
        // Prepared once because it runs for each student and consent kind. The SELECT from
        // EigeneSchule only supplies a row to insert, so the table must hold exactly one; without
        // a row nothing is written. NOT EXISTS leaves answers already recorded alone, which is why
        // student and kind are bound twice.
        auto stmt = m_c.prepare(QStringLiteral(
            "INSERT INTO SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status, Abgefragt) SELECT ?, "
            "?, ?, ? FROM EigeneSchule WHERE NOT EXISTS (SELECT 1 FROM SchuelerDatenschutz X WHERE "
            "X.Schueler_ID=? AND X.Datenschutz_ID=?)"));
        if (!stmt)
            throw std::runtime_error(m_c.lastErrorText().toStdString());
        for (int art : ids(QStringLiteral("SELECT ID FROM K_Datenschutz WHERE PersonArt='S' ORDER BY ID"))) {
            for (int s : schueler) {
                // Nine in ten are asked and three in four of those agree, about 67 percent
                // overall. The second draw happens only for those asked, so the number of draws
                // varies with the results.
                const bool gefragt = range(0, 9) < 9;
                stmt->reset();
                stmt->bindAll({s, art, gefragt && range(0, 3) > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                               gefragt ? 1 : 0, s, art});
                // This statement does not go through exec(), so its failure has to be checked
                // here.
                if (!stmt->exec())
                    throw std::runtime_error(stmt->error().message.toStdString());
            }
        }
        for (int art : ids(QStringLiteral("SELECT ID FROM K_Datenschutz WHERE PersonArt='L' ORDER BY ID"))) {
            for (int l : std::as_const(m_teachers)) {
                // Five in six are asked and two in three of those agree. Teachers' answers are
                // stored as 1 or 0, students' as '+' or '-'.
                const bool gefragt = range(0, 5) > 0;
                exec(QStringLiteral(
                         "INSERT INTO LehrerDatenschutz (LehrerID, DatenschutzID, Status, Abgefragt) SELECT "
                         "?, ?, ?, ? FROM EigeneSchule WHERE NOT EXISTS (SELECT 1 FROM LehrerDatenschutz X "
                         "WHERE X.LehrerID=? AND X.DatenschutzID=?)"),
                     {l, art, gefragt && range(0, 2) > 0 ? 1 : 0, gefragt ? 1 : 0, l, art});
            }
        }
    }

    // The first four teachers get a picture. Its seed comes from the teacher ID alone, so it does
    // not depend on the school's seed and takes nothing from the shared generator.
    void photos()
    {
        for (int i = 0; i < std::min<int>(4, int(m_teachers.size())); ++i)
            exec(QStringLiteral("INSERT INTO LehrerFotos (Lehrer_ID, FotoBase64) VALUES (?, ?)"),
                 {m_teachers[i],
                  QString::fromLatin1(portraitJpeg(quint32(m_teachers[i]) * 40503u).toBase64())});
    }

    // A second teacher shares a few courses of the current term.
    void courseTeachers()
    {
        const QList<QVariantList> kurse =
            rows(QStringLiteral(
                     "SELECT ID, Lehrer_ID FROM Kurse WHERE Schuljahresabschnitts_ID=? AND Lehrer_ID IS NOT "
                     "NULL ORDER BY ID"),
                 {m_term});
        for (int i = 0; i < std::min<int>(4, int(kurse.size())); ++i) {
            const int leiter = kurse[i][1].toInt();
            // Steps on from the leader's place in the list and wraps around: with ten teachers, a
            // leader at position 9 and i = 0, the teacher at position 0 is chosen. A leader
            // missing from the list counts as position -1.
            const int zweiter = m_teachers[(m_teachers.indexOf(leiter) + 1 + i) % m_teachers.size()];
            // The step can lead back to the leader, as with a single teacher; that course then
            // gets no second one.
            if (zweiter == leiter)
                continue;
            exec(QStringLiteral("INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (?, ?, ?)"),
                 {kurse[i][0], zweiter, i % 2 ? 1.0 : 0.5});
        }
    }

    // Team teaching: an extra teacher in a few subjects of a few classes of the current term.
    void extraTeachers()
    {
        exec(QStringLiteral("UPDATE EigeneSchule SET TeamTeaching='+'"));
        // One row for each class and subject taught outside courses; MIN settles on one teacher
        // where several are entered. The plus before Kurs_ID leaves the value as it is; in SQLite
        // it keeps that condition from choosing an index.
        const QList<QVariantList> gruppen =
            rows(QStringLiteral(
                     "SELECT A.Klassen_ID, L.Fach_ID, MIN(L.Fachlehrer_ID) FROM SchuelerLeistungsdaten L, "
                     "SchuelerLernabschnittsdaten A WHERE L.Abschnitt_ID=A.ID AND "
                     "A.Schuljahresabschnitts_ID=? AND "
                     "A.WechselNr=0 AND +L.Kurs_ID IS NULL AND L.Fachlehrer_ID IS NOT NULL GROUP BY "
                     "A.Klassen_ID, L.Fach_ID "
                     "ORDER BY A.Klassen_ID, L.Fach_ID"),
                 {m_term});
        // Spreads the picks over the list: 30 groups give a step of 7 and the groups 0, 7, 14 and
        // 21. The minimum of 1 keeps the loop moving when there are fewer than four.
        const int schritt = std::max(1, int(gruppen.size()) / 4);
        for (int i = 0, n = 0; i < gruppen.size() && n < 4; i += schritt, ++n) {
            const int fachlehrer = gruppen[i][2].toInt();
            const int zusatz = m_teachers[(m_teachers.indexOf(fachlehrer) + 2 + n) % m_teachers.size()];
            // The skipped group still counts towards the four, so there may be fewer in the end.
            if (zusatz == fachlehrer)
                continue;
            // Applies to the whole class in that subject, so its students agree on the extra
            // teacher. The weekly hours alternate between 1 and 2.
            exec(QStringLiteral(
                     "UPDATE SchuelerLeistungsdaten SET Zusatzkraft_ID=?, WochenstdZusatzkraft=? WHERE "
                     "Fach_ID=? AND +Kurs_ID IS NULL AND Abschnitt_ID IN (SELECT ID FROM "
                     "SchuelerLernabschnittsdaten WHERE Schuljahresabschnitts_ID=? AND WechselNr=0 AND "
                     "Klassen_ID=?)"),
                 {zusatz, 1 + n % 2, gruppen[i][1], m_term, gruppen[i][0]});
        }
    }

    void gradeModulePasswords()
    {
        // Leaves out i, l, o, 0 and 1, which are easily misread.
        static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
        for (int i = 0; i < std::min<int>(3, int(m_teachers.size())); ++i) {
            QString kennwort;
            // sizeof counts the closing zero byte, so the last usable index is two less: 32 - 2 =
            // 30 for these 31 characters.
            for (int k = 0; k < 10; ++k)
                kennwort += QLatin1Char(alphabet[range(0, int(sizeof(alphabet)) - 2)]);
            exec(QStringLiteral(
                     "INSERT INTO LehrerNotenmodulCredentials (Lehrer_ID, Initialkennwort) VALUES (?, ?)"),
                 {m_teachers[i], kennwort});
        }
    }

    int m_term;
    std::mt19937 m_rng;
    QList<int> m_teachers;
};

} // namespace

// Paints a head with hair and shoulders in four grey tones and returns the JPEG file. The size of
// 48 x 64 satisfies the multiple of 8 that encodeJpeg needs.
QByteArray portraitJpeg(quint32 seed)
{
    constexpr int w = 48, h = 64;
    std::mt19937 rng(seed);
    auto shade = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The tones are drawn in the order written here; changing it gives the same seed another face.
    const int hintergrund = shade(170, 230), haut = shade(120, 175), kleidung = shade(30, 100),
              haar = shade(20, 90);
    std::vector<quint8> px(size_t(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The head is an ellipse around (24, 24), 11 wide and 14 high from its centre. The
            // shoulders are a circle of radius 22 around (24, 66), just below the picture, so only
            // its upper part shows.
            const double kx = (x - 24) / 11.0, ky = (y - 24) / 14.0;
            const double sx = (x - 24) / 22.0, sy = (y - 66) / 22.0;
            int v = hintergrund;
            if (sx * sx + sy * sy <= 1.0)
                v = kleidung;
            // Tested after the shoulders so that the head would cover them. Hair is the outer band
            // of the head above row 16: (24, 12) gives 0.73 and is hair, while (24, 20) gives 0.08
            // and is skin.
            if (kx * kx + ky * ky <= 1.0)
                v = (y < 16 && kx * kx + ky * ky > 0.45) ? haar : haut;
            px[size_t(y * w + x)] = quint8(v);
        }
    }
    return encodeJpeg(px, w, h);
}

void writeTeacherRows(db::Connection &connection, int currentTermId, quint32 seed)
{
    TeacherRowWriter(connection, currentTermId, seed).run();
}

} // namespace ovrak::demo
