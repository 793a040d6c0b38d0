/*
 * Works out the result of one student's prognosis and writes the report that explains it. Subject
 * data sits in a table indexed from 1, FFaecher, whose Note, Niveau and FGNote the checks change
 * as they go, while the Init copies hold the values to return to. BerechnePrognose starts the
 * report, runs the checks in rising order and finally puts the result into the header.
 * FaecherGruppenSetzen sorts the graded subjects into two groups, and the counting methods then
 * find deficits and compensations in them, so grouping has to come before counting. Report text is
 * collected as markup in FPrognoseErgebnis and turned into plain text at the end if markup is not
 * wanted.
 */
#include "rules/prognose.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/util/textfunctions.h"
#include "rules/prognoselisten.h"

namespace rules {

using namespace prognose;

namespace {

// Separates the parts inside one report line. ListeAusgeben splits at exactly this spelling, so
// messages that are to become separate bullets must be joined with this constant.
const QString kBR = QStringLiteral("<BR>");
const QString kPunkt = QStringLiteral("<IND x=\"15\"><LI>");

// One row of the fixed subject table, kept as plain C strings so that the array needs no QString
// objects. PFaecherVorlage converts the rows; a null bezeichnung there means that the subject name
// serves as the description too.
struct PFachVorlage
{
    const char *kuerzel;
    const char *fach;
    const char *gruppe;
    bool mitNiveau;
    const char *bezeichnung;
};

// The order counts: row n of this array becomes index n + 1 of FFaecher, and code lists in the
// report follow it. A new subject needs kAnzahlPFaecher raised as well, since surplus rows do not
// compile and missing ones would be left with null texts.
const PFachVorlage kPFaecher[kAnzahlPFaecher] = {
    {"D", "Deutsch", "HF", true, nullptr},
    {"E", "Englisch", "HF", true, nullptr},
    {"M", "Mathematik", "HF", true, nullptr},
    {"WPU", "WPU-Fach", "HF", false, "Fach im Wahlpflichtbereich"},
    {"LBNW", "Lernbereich - Naturwissenschaften", "NW", false, nullptr},
    {"BI", "Biologie", "NW", false, nullptr},
    {"CH", "Chemie", "NW", true, nullptr},
    {"PH", "Physik", "NW", true, nullptr},
    {"GL", "Gesellschaftslehre", "GL", false, nullptr},
    {"EK", "Erdkunde", "GL", false, nullptr},
    {"GE", "Geschichte", "GL", false, nullptr},
    {"PK", "Politik", "GL", false, nullptr},
    {"WP", "Wirtschaft-Politik", "GL", false, nullptr},
    {"LBAL", "Lernbereich - Arbeitslehre", "AL", false, nullptr},
    {"AT", "Arbeitslehre - Technik", "AL", false, nullptr},
    {"AW", "Arbeitslehre - Wirtschaft", "AL", false, nullptr},
    {"AH", "Arbeitslehre - Hauswirtschaft", "AL", false, nullptr},
    {"TC", "Technik", "SF", false, nullptr},
    {"HW", "Hauswirtschaft", "SF", false, nullptr},
    {"RePP", "Rel./Prak. Philo.", "SF", false, nullptr},
    {"SP", "Sport", "SF", false, nullptr},
    {"KU", "Kunst", "SF", false, nullptr},
    {"MU", "Musik", "SF", false, nullptr},
    {"EGSN", "EGSN-Fach", "SF", false, "Fach im benoteten Ergänzungsstundenbereich"},
    {"EF1", "EF1-Fach", "EF", false, nullptr},
    {"EF2", "EF2-Fach", "EF", false, nullptr},
    {"EF3", "EF3-Fach", "EF", false, nullptr},
};

bool IstMSAoderQ(tPrognose p)
{
    return p == pMSA || p == pMSAQ;
}

bool IstEinerVon(const QString &fk, std::initializer_list<const char *> liste)
{
    // a comparison without case matches code unit by code unit: only texts of one length can
    for (const char *k : liste) {
        const QLatin1String kuerzel(k);
        if (fk.size() == kuerzel.size() && fk.compare(kuerzel, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Every occurrence, compared without case, as QString::replace does; a placeholder starts with a
// character no other folds to, so only the places of that character are compared.
void PlatzhalterErsetzen(QString &text, const QString &platzhalter, const QString &durch)
{
    // The scan looks for the first character and compares the whole placeholder only there. The
    // placeholder must therefore not be empty.
    const QChar erstes = platzhalter.at(0);
    qsizetype p = text.indexOf(erstes);
    if (p < 0) {
        return;
    }
    QString neu;
    qsizetype von = 0;
    for (; p >= 0; p = text.indexOf(erstes, p)) {
        if (QStringView(text).mid(p, platzhalter.size()).compare(platzhalter, Qt::CaseInsensitive) != 0) {
            ++p;
            continue;
        }
        // A null neu means that nothing has matched yet. Room is reserved at the first hit, and a
        // text without a hit keeps its buffer untouched.
        if (neu.isNull()) {
            neu.reserve(text.size() + durch.size());
        }
        neu += QStringView(text).mid(von, p - von);
        neu += durch;
        p += platzhalter.size();
        // Marks the end of the replaced stretch; what lies between here and the next hit is copied
        // over unchanged. The search also goes on from here, so an inserted text is not searched
        // again.
        von = p;
    }
    if (neu.isNull()) {
        return;
    }
    neu += QStringView(text).mid(von);
    text = neu;
}

} // namespace

// The short name of a result. Kopfzeile also builds its link targets from it, such as
// "Uebersicht_ESA", so a changed text changes those targets. The return after the switch covers a
// value that is none of the cases.
QString PrognoseText(tPrognose p)
{
    switch (p) {
    case pND:
        return QStringLiteral("n.d.");
    case pOA:
        return QStringLiteral("OA");
    case pESA:
        return QStringLiteral("ESA");
    case pEESA:
        return QStringLiteral("EESA");
    case pMSA:
        return QStringLiteral("MSA");
    case pMSAQ:
        return QStringLiteral("MSAQ");
    case pMSAQ2:
        return QStringLiteral("MSAQ2");
    }
    return QString();
}

// Looks at the first character alone, so "2", "2+" and "2-" all give 2. An empty text or one that
// begins with anything but 1 to 6 gives -1, the mark for "no grade" throughout the calculation.
int FGNoteAusNote(const QString &note)
{
    if (note.isEmpty()) {
        return -1;
    }
    const QChar c = note.at(0);
    return c >= QLatin1Char('1') && c <= QLatin1Char('6') ? c.digitValue() : -1;
}

// ---------------------------------------------------------------- report pieces

namespace prognose {

// Like the other report pieces, this inserts its argument as it stands, without escaping, so
// markup inside a text takes effect in the report.
QString Bild(const QString &name)
{
    return QStringLiteral("<IMG src=\"") + name + QStringLiteral("\" align=\"middle\">");
}

QString FehlerText(const QString &text)
{
    return Bild(QStringLiteral("delete")) + QStringLiteral("Fehler: ") + text;
}

QString ErgebnisZeile(const QString &text, bool prognose)
{
    return Bild(QStringLiteral("check")) + QStringLiteral(" <B>") +
           (prognose ? QStringLiteral("Prognose: ") : QStringLiteral("Abschluss: ")) + text +
           QStringLiteral("</B>");
}

QString NegativZeile(const QString &text)
{
    return Bild(QStringLiteral("delete")) + QStringLiteral("<B>Prognose: ") + text + QStringLiteral("</B>");
}

QString Farbtext(const QString &farbe, const QString &hintergrund, const QString &text)
{
    return QStringLiteral("<FONT Color = \"") + farbe + QStringLiteral("\" bgcolor = \"") + hintergrund +
           QStringLiteral("\">") + text + QStringLiteral("</FONT>");
}

// Shows the outcome in three ways at once: colour, hand symbol and the last character of the label
// ("!" when met, ":" when not). The last character is what still tells the two apart where colours
// and pictures are dropped.
QString MindestMarke(bool ok)
{
    return ok ? Farbtext(QStringLiteral("clWhite"), QStringLiteral("clGreen"), QStringLiteral("Mindest.!")) +
                    Bild(QStringLiteral("hand_up")) + QStringLiteral(" ")
              : Farbtext(QStringLiteral("clWhite"), QStringLiteral("clRed"), QStringLiteral("Mindest.:")) +
                    Bild(QStringLiteral("hand_down")) + QStringLiteral(" ");
}

QString DefizitMarke(bool ok)
{
    return ok ? Farbtext(QStringLiteral("clWhite"), QStringLiteral("clGreen"), QStringLiteral("Defizite!")) +
                    Bild(QStringLiteral("hand_up")) + QStringLiteral(" ")
              : Farbtext(QStringLiteral("clWhite"), QStringLiteral("clRed"), QStringLiteral("Defizite:")) +
                    Bild(QStringLiteral("hand_down")) + QStringLiteral(" ");
}

QString Verweis(const QString &ziel, const QString &text)
{
    return QStringLiteral("<A href=\"") + ziel + QStringLiteral("\">") + text + QStringLiteral("</A>");
}

// Forms the plural from the list itself: a comma means more than one entry. With the title
// "Defizit", the list "D,M" gives "Defizite: D,M" and "D" gives "Defizit: D". The list must be
// separated by commas and the title must form its plural with "e".
QString ListenText(const QString &titel, const QString &liste)
{
    return titel + (liste.contains(QLatin1Char(',')) ? QStringLiteral("e") : QString()) +
           QStringLiteral(": ") + liste;
}

} // namespace prognose

// Puts a carriage return before every line except the first, so the report does not end with one.
// The decision rests on the counter and not on the text being empty, because an empty line is a
// line too; whoever empties FPrognoseErgebnis must reset m_zeilen with it.
void tPrognoseBerechnung::ZeileAnfuegen(const QString &text)
{
    if (m_zeilen > 0) {
        FPrognoseErgebnis += QLatin1Char('\r');
    }
    FPrognoseErgebnis += text;
    ++m_zeilen;
}

// Writes one report line, however many parts the text has. With liste the whole is enclosed in a
// list, with punkt each part gets its own bullet. "a<BR>b" becomes two parts, each followed by a
// break again, including the last; a text without a break is written without one.
void tPrognoseBerechnung::ListeAusgeben(const QString &text, bool liste, bool punkt)
{
    const QString auf = liste ? QStringLiteral("<UL>") : QString();
    const QString zu = liste ? QStringLiteral("</UL>") : QString();
    const QString p = punkt ? kPunkt : QString();
    if (!text.contains(kBR)) {
        ZeileAnfuegen(auf + p + text + zu);
        return;
    }
    QString zeile = auf;
    for (const QString &teil : text.split(kBR)) {
        zeile += p + teil + kBR;
    }
    ZeileAnfuegen(zeile + zu);
}

// Writes only in full documentation mode, so callers may pass their collected text without asking
// for the mode. An empty text leaves no empty list behind.
void tPrognoseBerechnung::DokuListe(const QString &text)
{
    if (FFullDokuMode && !text.isEmpty()) {
        ListeAusgeben(text, true, true);
    }
}

void tPrognoseBerechnung::DokuZeilen(const QString &text)
{
    if (FFullDokuMode && !text.isEmpty()) {
        ListeAusgeben(text, false, false);
    }
}

void tPrognoseBerechnung::Trennlinie()
{
    ZeileAnfuegen(QStringLiteral("<HR>"));
}

// Opens the part of the report that belongs to one check: an empty line, the linked title and a
// rule.
void tPrognoseBerechnung::Kopfzeile(tPrognose p)
{
    // the same title for every student: made once per check
    const auto titel = [](const QString &abschluss) {
        return QStringLiteral("<BODY bgcolor=\"clWhite\"> <FONT color=\"clBlack\"><B>") + QStringLiteral("Prüfe ") +
               Verweis(QStringLiteral("Uebersicht_") + abschluss, abschluss) + QStringLiteral(":") +
               QStringLiteral("</B></FONT>");
    };
    static const QString kTitel[] = {titel(PrognoseText(pESA)), titel(PrognoseText(pEESA)),
                                     titel(PrognoseText(pMSA)), titel(PrognoseText(pMSAQ))};
    // The order must match kTitel above. Any value other than the first three takes the MSAQ
    // title.
    const int i = p == pESA ? 0 : p == pEESA ? 1 : p == pMSA ? 2 : 3;
    ZeileAnfuegen(QString());
    ZeileAnfuegen(kTitel[i]);
    Trennlinie();
}

// Splits the heading at its first colon and sets the number and title in bold. As the third
// section, "Defizite: x" gives "3. Defizite" in bold, followed by ": x". The counter goes up even
// when the heading is not written, and FaechergruppenAusgeben sets it back to 0.
void tPrognoseBerechnung::AbschnittsKopf(const QString &text)
{
    ++m_abschnitt;
    if (!FFullDokuMode) {
        return;
    }
    const qsizetype p = text.indexOf(QLatin1Char(':'));
    const QString titel = (p < 0 ? text : text.left(p)).trimmed();
    const QString rest = p < 0 ? QString() : text.mid(p + 1).trimmed();
    ZeileAnfuegen(QStringLiteral("<B>") + QString::number(m_abschnitt) + QStringLiteral(". ") + titel +
                  QStringLiteral("</B>: ") + rest);
}

void tPrognoseBerechnung::DefiziteAusgeben(const QString &fks1, const QString &fks2)
{
    // Returns before AbschnittsKopf so that a run with FCheckNPAnalyseAktiv set adds neither a
    // heading nor a step to the section number.
    if (FCheckNPAnalyseAktiv) {
        return;
    }
    AbschnittsKopf(QStringLiteral("Defizite:"));
    if (!fks1.isEmpty() || !fks2.isEmpty()) {
        QString zeile = QStringLiteral("<UL>");
        if (!fks1.isEmpty()) {
            zeile += kPunkt + QStringLiteral("FG1: ") + fks1;
        }
        if (!fks2.isEmpty()) {
            // The break is needed only between the two groups; without an FG1 entry the list would
            // otherwise open with an empty line.
            zeile += (fks1.isEmpty() ? QString() : kBR) + kPunkt + QStringLiteral("FG2: ") + fks2;
        }
        DokuZeilen(zeile + QStringLiteral("</UL>"));
    } else {
        DokuZeilen(QStringLiteral("<UL>") + kPunkt + QStringLiteral("keine") +
                   Bild(QStringLiteral("hand_up")));
    }
}

QString tPrognoseBerechnung::SchuelerInfo() const
{
    // Both an empty year and "-1" count as unknown and add nothing to the name. A year "08" gives
    // ", (Jg:08)".
    if (FASDJahrgang.isEmpty() || FASDJahrgang == QLatin1String("-1")) {
        return QString();
    }
    return QStringLiteral(", (Jg:") + FASDJahrgang + QStringLiteral(")");
}

QString tPrognoseBerechnung::DatumZeitText() const
{
    // one reading of the clock: date and time of the same moment
    if (m_uhr) {
        // A clock function that has been set takes precedence, which gives a report a fixed,
        // repeatable time.
        return m_uhr().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    // the local time as Qt's current time gives it, without its look at the time zone file per call
    // the same clock as Qt's current time: time() reads the coarse clock, a tick behind at a second's turn
    const std::time_t jetzt = static_cast<std::time_t>(QDateTime::currentSecsSinceEpoch());
    std::tm t{};
    // If the conversion fails, Qt's own local time is used, so the header still gets a date.
    if (!localtime_r(&jetzt, &t)) {
        return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    const int jahr = t.tm_year + 1900;
    // The year is written below as two pairs of digits, which fits four-digit years only. Anything
    // else goes through Qt's formatting.
    if (jahr < 1000 || jahr > 9999) {
        return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    // Appends exactly two digits, with a leading zero where needed: 7 gives "07". It works for 0
    // to 99 only, hence the split of the year 2024 into 20 and 24.
    const auto zwei = [](QString &s, int n) {
        s += QLatin1Char(char('0' + n / 10));
        s += QLatin1Char(char('0' + n % 10));
    };
    QString text;
    text.reserve(19);
    zwei(text, t.tm_mday);
    text += QLatin1Char('.');
    // tm_mon counts from 0, so January needs the added 1.
    zwei(text, t.tm_mon + 1);
    text += QLatin1Char('.');
    zwei(text, jahr / 100);
    zwei(text, jahr % 100);
    text += QLatin1Char(' ');
    zwei(text, t.tm_hour);
    text += QLatin1Char(':');
    zwei(text, t.tm_min);
    text += QLatin1Char(':');
    zwei(text, t.tm_sec);
    return text;
}

// ---------------------------------------------------------------- data and run

namespace {

// The subject table's texts are made once: a prognosis runs per student.
const tPFaecher &PFaecherVorlage()
{
    // Built at the first call and shared afterwards. Later objects copy it, and the QStrings in
    // the copy share their text with it until they are changed.
    static const tPFaecher vorlage = [] {
        tPFaecher t;
        for (int i = 1; i <= kAnzahlPFaecher; ++i) {
            const PFachVorlage &v = kPFaecher[i - 1];
            // Index 0 of the table stays a default entry, because subject indexes run from 1 to
            // kAnzahlPFaecher.
            tPFach &f = t[size_t(i)];
            f.Kuerzel = QString::fromUtf8(v.kuerzel);
            f.Fach = QString::fromUtf8(v.fach);
            f.Gruppe = QString::fromUtf8(v.gruppe);
            f.MitNiveau = v.mitNiveau;
            f.Bezeichnung = v.bezeichnung ? QString::fromUtf8(v.bezeichnung) : f.Fach;
            f.Zeile = i;
        }
        return t;
    }();
    return vorlage;
}

// A code of one to eight ASCII characters without NUL as a number, capitals folded to small letters
// (what a comparison without case folds there); 0 for any other, which is compared as text.
template <typename Text>
quint64 KuerzelSchluessel(const Text &kuerzel)
{
    // Eight characters of one byte each fill the 64 bits exactly; a ninth would push the first one
    // out and let different codes collide.
    if (kuerzel.isEmpty() || kuerzel.size() > 8) {
        return 0;
    }
    quint64 schluessel = 0;
    for (const auto c : kuerzel) {
        char16_t u = QChar(c).unicode();
        // Rejecting NUL keeps 0 free as the mark for "no number" and keeps codes of different
        // length apart.
        if (u == 0 || u >= 128) {
            return 0;
        }
        if (u >= u'A' && u <= u'Z') {
            u |= 0x20;
        }
        // Each character takes the next eight bits: "BI" folds to "bi", 0x62 and 0x69, and gives
        // 0x6269. "Bi" gives the same number.
        schluessel = (schluessel << 8) | u;
    }
    return schluessel;
}

// The same as IstEinerVon for a code with its number.
bool IstEinerVon(const QString &fk, quint64 schluessel, std::initializer_list<const char *> liste)
{
    // Without a number the texts themselves must be compared.
    if (schluessel == 0) {
        return IstEinerVon(fk, liste);
    }
    for (const char *k : liste) {
        quint64 s = 0;
        for (const char *c = k; *c; ++c) {
            // Folds the list entry in the same way as KuerzelSchluessel but without its checks.
            // Entries in the list must therefore be ASCII and at most eight characters long.
            s = (s << 8) | quint64(*c >= 'A' && *c <= 'Z' ? *c | 0x20 : *c);
        }
        if (s == schluessel) {
            return true;
        }
    }
    return false;
}

// The comparison without case of codes that have no number.
bool KuerzelGleich(const QString &kuerzel, const QString &fk, QString &fkGross)
{
    const auto ascii = [](const QString &s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 128; });
    };
    // Two ASCII codes can be compared character by character. Otherwise both are put into capitals
    // first, where the length may change: "ß" becomes "SS".
    if (ascii(fk) && ascii(kuerzel)) {
        return kuerzel.size() == fk.size() && kuerzel.compare(fk, Qt::CaseInsensitive) == 0;
    }
    // The caller's loop passes the same fkGross for every subject, so the capitals of the searched
    // code are made once at most.
    if (fkGross.isNull()) {
        fkGross = fk.toUpper();
    }
    return kuerzel.toUpper() == fkGross;
}

} // namespace

// copied, not assigned over a default table
tPrognoseBerechnung::tPrognoseBerechnung() : FFaecher(PFaecherVorlage())
{
    // The numbers are not part of the copied table and have to be worked out before the first
    // lookup by code.
    for (int i = 1; i <= kAnzahlPFaecher; ++i) {
        KuerzelSchluesselSetzen(i);
    }
}

// Must run after every change of a Kuerzel. A stale number would make GetFachIndexByFK find the
// subject under its old code, or not at all.
void tPrognoseBerechnung::KuerzelSchluesselSetzen(int index)
{
    m_kuerzelSchluessel[size_t(index)] = KuerzelSchluessel(FFaecher[size_t(index)].Kuerzel);
}

tPFach tPrognoseBerechnung::GetFach(int index) const
{
    // An index outside the table gives an empty default subject instead of an error, so callers
    // cannot tell the two apart by the call alone.
    return index >= 1 && index <= kAnzahlPFaecher ? FFaecher[size_t(index)] : tPFach();
}

// Replaces the whole entry and silently ignores an index outside the table. FGNote is taken over
// as given and not derived from Note; SetFachNote is the one that derives it.
void tPrognoseBerechnung::SetFach(int index, const tPFach &fach)
{
    if (index < 1 || index > kAnzahlPFaecher) {
        return;
    }
    tPFach f = fach;
    // A level must begin with E or G. Any other text is dropped, which makes the subject count as
    // one without level.
    if (!f.Niveau.isEmpty() && !f.Niveau.startsWith(QLatin1Char('E')) &&
        !f.Niveau.startsWith(QLatin1Char('G'))) {
        f.Niveau.clear();
    }
    FFaecher[size_t(index)] = f;
    KuerzelSchluesselSetzen(index);
}

// Sets the current, initial and original values together, with FGNote taken from the text: "3-"
// gives 3 and an unreadable grade gives -1. The code and name of the subject stay as they are, so
// its number need not be renewed.
void tPrognoseBerechnung::SetFachNote(int index, const QString &note, const QString &niveau)
{
    if (index < 1 || index > kAnzahlPFaecher) {
        return;
    }
    tPFach &f = FFaecher[size_t(index)];
    f.Note = f.NoteInit = f.NoteOrg = note;
    // These two keep the level as it was handed in, even if the check below drops it from Niveau.
    // InitPrognose later overwrites NiveauInit with the checked level, while NiveauOrg keeps the
    // given text.
    f.NiveauInit = f.NiveauOrg = niveau;
    const bool gueltig =
        niveau.isEmpty() || niveau.startsWith(QLatin1Char('E')) || niveau.startsWith(QLatin1Char('G'));
    f.Niveau = gueltig ? niveau : QString();
    f.FGNote = f.FGNoteInit = f.FGNoteOrg = FGNoteAusNote(note);
}

// InitPrognose empties these lists, so they hold the results of the latest run. A result without a
// list of its own, such as pOA, gives an empty text.
QString tPrognoseBerechnung::GetNPFaecher(tPrognose p) const
{
    switch (p) {
    case pESA:
        return FNPFaecherESA;
    case pEESA:
        return FNPFaecherEESA;
    case pMSA:
        return FNPFaecherMSA;
    case pMSAQ:
        return FNPFaecherMSAQ;
    default:
        return QString();
    }
}

QString tPrognoseBerechnung::GetNPInfo(const QString &npFaecher) const
{
    if (npFaecher.isEmpty()) {
        return QStringLiteral(", KEINE Nachprüfungsmöglichkeit gem. APO-SI §44 (2), (3)");
    }
    return QStringLiteral(", Nachprüfungsmöglichkeit in ") + npFaecher +
           QStringLiteral(" gem. APO-SI §44 (2), (3)");
}

QString tPrognoseBerechnung::GetPruefOrdInfo(int modus) const
{
    return PruefOrdInfo(FPruefOrdID, modus);
}

QString PruefOrdInfo(int pruefOrdID, int modus)
{
    // The number 1 selects APO-SI20 and every other value falls back to APO-SI05, the same split
    // as in SetAPOIgnoFaecher. Mode 0 gives the short name, any other mode the long description.
    if (pruefOrdID == 1) {
        return modus == 0 ? QStringLiteral("APO-SI20")
                          : QStringLiteral("APO-SI, mit den Regelungen für Abschlüsse/Berechtigungen, die ab "
                                           "01.08.2020 neu ab Klasse gelten");
    }
    return modus == 0 ? QStringLiteral("APO-SI05")
                      : QStringLiteral("Ausbildungs- und Prüfungsordnung Sekundarstufe I, vom 15.02.2005");
}

// Makes the current values the starting point that InitFGNoten returns to. Run in the middle of a
// check, it would make that check's replacements permanent.
void tPrognoseBerechnung::PushNotenUndNiveauToInit()
{
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        tPFach &f = FFaecher[size_t(i)];
        f.NoteInit = f.Note;
        f.FGNoteInit = f.FGNote;
        f.NiveauInit = f.Niveau;
    }
}

// Undoes what a check has changed in the table: an E course turned into a G course, an FGNote
// improved by one, a computed LBNW or LBAL grade. Without it, the next check would start from the
// altered values.
void tPrognoseBerechnung::InitFGNoten()
{
    // mostly the values are still those of the start: an assignment of the same text is left out
    const auto setze = [](QString &ziel, const QString &wert) {
        // Texts that share one buffer are equal, so the assignment can be skipped. Equal texts in
        // different buffers are simply assigned again.
        if (!ziel.isSharedWith(wert)) {
            ziel = wert;
        }
    };
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        tPFach &f = FFaecher[size_t(i)];
        setze(f.Note, f.NoteInit);
        f.FGNote = f.FGNoteInit;
        setze(f.Niveau, f.NiveauInit);
    }
}

void tPrognoseBerechnung::ClearFGNoten()
{
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        tPFach &f = FFaecher[size_t(i)];
        f.Note.clear();
        f.Niveau.clear();
        f.NoteOrg.clear();
        f.NiveauOrg.clear();
        f.NoteInit.clear();
        f.NiveauInit.clear();
        f.FGNote = -1;
        f.FGNoteOrg = -1;
        f.FGNoteInit = -1;
    }
}

// Empties grades, levels, result and report while the subjects and their codes stay, so the object
// can take the next student. The line counter has to go back to 0 with the text, or the next
// report would begin with a carriage return.
void tPrognoseBerechnung::ClearFaecherNotenNiveauPrognose()
{
    ClearFGNoten();
    FPrognose = pOA;
    FPrognoseErgebnis.truncate(0); // keeps its room for the next student's report
    m_zeilen = 0;
}

// Everything a run depends on must be set before this point: the grades, because they are saved
// here as starting values, and FPruefOrdID, because it decides which subjects are ignored and
// which regulation the header names.
void tPrognoseBerechnung::InitPrognose()
{
    PushNotenUndNiveauToInit();
    SetAPOIgnoFaecher();
    FPrognose = pOA;
    FPrognoseErgebnis.truncate(0); // keeps its room for the next student's report
    m_zeilen = 0;
    FNPFaecherESA.clear();
    FNPFaecherEESA.clear();
    FNPFaecherMSA.clear();
    FNPFaecherMSAQ.clear();
    FCheckNPAnalyseAktiv = false;
    FLBALNoteBerechnet = false;
    FLBNWNoteBerechnet = false;
    m_abschnitt = 0;

    const QString nach = FNachname.trimmed();
    const QString vor = FVorname.trimmed();
    // The comma appears only when both names are present; with one of them missing, the other
    // stands alone.
    const QString name = nach.isEmpty() || vor.isEmpty() ? nach + vor : nach + QStringLiteral(", ") + vor;
    ZeileAnfuegen(QStringLiteral("Name     : <B>") + name + SchuelerInfo() + QStringLiteral("</B>"));
    // The result is not known yet. BerechnePrognose replaces the placeholder once the checks are
    // through.
    ZeileAnfuegen(QStringLiteral("Prognose : <B>~Prognose~</B>"));
    ZeileAnfuegen(QStringLiteral("Datum    : <B>") + DatumZeitText() +
                  QStringLiteral("</B>"));
    // the regulation's lines are the same for every student: made once for each
    static const QString kAPOVer[] = {Verweis(QStringLiteral("APOVer"), QStringLiteral("APOVer")) +
                                          QStringLiteral("   : <B>") + PruefOrdInfo(0, 0) + QStringLiteral("</B>"),
                                      Verweis(QStringLiteral("APOVer"), QStringLiteral("APOVer")) +
                                          QStringLiteral("   : <B>") + PruefOrdInfo(1, 0) + QStringLiteral("</B>")};
    ZeileAnfuegen(kAPOVer[FPruefOrdID == 1 ? 1 : 0]);
}

// FPrognose rises with each check that is passed, and each check adds its own part to the report.
// The order is fixed, since later steps ask what the earlier ones reached.
void tPrognoseBerechnung::BerechnePrognose()
{
    InitPrognose();
    bool esa = false;
    if (CheckESA()) {
        FPrognose = pESA;
        esa = true;
    }
    // Runs even if ESA was not reached, so the report explains this check as well.
    if (CheckEESA()) {
        FPrognose = pEESA;
    }
    // MSA is tried once ESA or EESA has been passed, and MSAQ only after MSA.
    if (FPrognose != pOA && CheckMSA()) {
        FPrognose = pMSA;
        if (CheckMSAQ()) {
            FPrognose = pMSAQ;
        }
    }
    // ESA is the condition for every higher result. If CheckESA fails but CheckEESA and CheckMSA
    // pass, FPrognose stands at pMSA here and still goes back to pOA.
    if (!esa) {
        FPrognose = pOA;
    }

    const auto hinweise = [](int pruefOrdID) {
        return QStringLiteral("<UL>") + kPunkt +
               QStringLiteral("Das Programm befreit nicht von einer auf der geltenden Rechtslage basierenden "
                              "Entscheidungsfindung!") +
               kBR + kPunkt + Verweis(QStringLiteral("APOVer"), QStringLiteral("APOVer:")) +
               PruefOrdInfo(pruefOrdID, 0) + QStringLiteral(": ") + PruefOrdInfo(pruefOrdID, 1) +
               QStringLiteral("</UL>");
    };
    static const QString kHinweis = Bild(QStringLiteral("hint")) + QStringLiteral("<B>Hinweise:</B>");
    static const QString kHinweise[] = {hinweise(0), hinweise(1)};
    ZeileAnfuegen(QStringLiteral("<HR>"));
    ZeileAnfuegen(kHinweis);
    ZeileAnfuegen(kHinweise[FPruefOrdID == 1 ? 1 : 0]);

    // Comes before the conversion to plain text, so that the header and the rest of the report go
    // through it together.
    PlatzhalterErsetzen(FPrognoseErgebnis, QStringLiteral("~Prognose~"), PrognoseAsString());
    if (!FHTMLCodierung) {
        FPrognoseErgebnis = HtmlToText(FPrognoseErgebnis);
    }
}

// ---------------------------------------------------------------- lookups and counts

int tPrognoseBerechnung::GetFachIndexByFK(const QString &fk) const
{
    // codes are short ASCII texts: numbers compare them as the comparison without case does
    QString gross;
    const quint64 schluessel = KuerzelSchluessel(fk);
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        const quint64 k = m_kuerzelSchluessel[size_t(i)];
        // Numbers are compared when both sides have one, otherwise the texts. The first hit wins,
        // so of two subjects with the same code the one with the lower index is found.
        if (schluessel != 0 && k != 0 ? k == schluessel : KuerzelGleich(FFaecher[size_t(i)].Kuerzel, fk, gross)) {
            return i;
        }
    }
    return -1;
}

int tPrognoseBerechnung::GetFachIndexByFK(QLatin1String fk) const
{
    // the rules' own codes, without a text made of each
    const quint64 schluessel = KuerzelSchluessel(fk);
    // A single subject without a number would be missed by the search below, so in that case the
    // slower lookup by text takes over. The search starts at index 1 because entry 0 belongs to no
    // subject.
    if (schluessel == 0 || std::find(m_kuerzelSchluessel.begin() + 1, m_kuerzelSchluessel.end(), 0) !=
                               m_kuerzelSchluessel.end()) {
        return GetFachIndexByFK(QString(fk));
    }
    const auto i = std::find(m_kuerzelSchluessel.begin() + 1, m_kuerzelSchluessel.end(), schluessel);
    // The distance from the start of the array is the subject index itself, since entry 0 is
    // counted in.
    return i == m_kuerzelSchluessel.end() ? -1 : int(i - m_kuerzelSchluessel.begin());
}

QString tPrognoseBerechnung::GetFachGruppeByFK(const QString &fk) const
{
    const int i = GetFachIndexByFK(fk);
    return i < 0 ? QString() : FFaecher[size_t(i)].Gruppe;
}

// An unknown code and a subject without a grade both give -1; callers treat them alike.
int tPrognoseBerechnung::GetFachFGNote(const QString &fk) const
{
    const int i = GetFachIndexByFK(fk);
    return i < 0 ? -1 : FFaecher[size_t(i)].FGNote;
}

int tPrognoseBerechnung::GetFachFGNote(QLatin1String fk) const
{
    const int i = GetFachIndexByFK(fk);
    return i < 0 ? -1 : FFaecher[size_t(i)].FGNote;
}

QString tPrognoseBerechnung::GetFachNiveau(const QString &fk) const
{
    const int i = GetFachIndexByFK(fk);
    return i < 0 ? QString() : FFaecher[size_t(i)].Niveau;
}

QString tPrognoseBerechnung::GetFachNiveau(QLatin1String fk) const
{
    const int i = GetFachIndexByFK(fk);
    return i < 0 ? QString() : FFaecher[size_t(i)].Niveau;
}

bool tPrognoseBerechnung::IsZusaetzlicheFremdsprache(const QString &fk) const
{
    if (FZusaetzlicheFS.isEmpty()) {
        return fk.isEmpty(); // what the search in an empty list gives
    }
    return IstTokenInListe(fk, FZusaetzlicheFS, TrennzeichenErmitteln(FZusaetzlicheFS), false);
}

// Expects the codes of the list to be separated by spaces.
bool tPrognoseBerechnung::IsFKInFachListe(const QString &fk, const QString &fachListe) const
{
    return IstTokenInListe(fk, fachListe, QStringLiteral(" "), false);
}

QString tPrognoseBerechnung::LoescheFKAusFachListe(const QString &fk, const QString &fachListe) const
{
    // A list without the code comes back exactly as it was, instead of being split and joined
    // again.
    if (!IsFKInFachListe(fk, fachListe)) {
        return fachListe;
    }
    const QString trenner = TrennzeichenErmitteln(fachListe);
    QStringList teile;
    TextTeilen(trenner, fachListe, teile);
    teile.removeAll(fk);
    return ListeVerbinden(trenner, teile);
}

// Marks the subjects that the chosen regulation does not count; FaecherGruppenSetzen then leaves
// them out of both groups. The mark is written for every subject, true or false, so nothing
// remains from a run under the other regulation.
void tPrognoseBerechnung::SetAPOIgnoFaecher()
{
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        tPFach &f = FFaecher[size_t(i)];
        const quint64 k = m_kuerzelSchluessel[size_t(i)];
        f.APOIgno = FPruefOrdID == 1 ? IstEinerVon(f.Kuerzel, k, {"LBAL", "AT", "AH", "AW", "PK"})
                                     : IstEinerVon(f.Kuerzel, k, {"WP", "TC", "HW"});
    }
}

// Lists the subjects of a group whose FGNote is in the set. An empty aNiv accepts any level, "X"
// stands for subjects without level, and other values must match exactly.
QString tPrognoseBerechnung::GetFKsMitNote(const tNoten &noten, int aFG, const QString &aNiv) const
{
    QString fks;
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        const tPFach &f = FFaecher[size_t(i)];
        if (MatchFG(i, aFG) && noten.enthaelt(f.FGNote) &&
            (aNiv.isEmpty() || f.Niveau == aNiv || (aNiv == QLatin1String("X") && f.Niveau.isEmpty()))) {
            CodeAnhaengen(fks, f.Kuerzel);
        }
    }
    return fks;
}

// Uses the same condition as GetFKsMitNote. The two must be changed together, because GetAnzFKsDef
// and GetAnzFKsAusgleiche report the count of one beside the list of the other.
int tPrognoseBerechnung::GetAnzMitNote(const tNoten &noten, int aFG, const QString &aNiv) const
{
    int anz = 0;
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        const tPFach &f = FFaecher[size_t(i)];
        if (MatchFG(i, aFG) && noten.enthaelt(f.FGNote) &&
            (aNiv.isEmpty() || f.Niveau == aNiv || (aNiv == QLatin1String("X") && f.Niveau.isEmpty()))) {
            ++anz;
        }
    }
    return anz;
}

int tPrognoseBerechnung::GetAnzMitNiv(int aFG, const QString &aNiveau) const
{
    int anz = 0;
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        if (MatchFG(i, aFG) && FFaecher[size_t(i)].Niveau == aNiveau) {
            ++anz;
        }
    }
    return anz;
}

QString tPrognoseBerechnung::GetFKsAusFG(int aFG, tPrognose p, bool erweitert) const
{
    QString fks;
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        if (!MatchFG(i, aFG)) {
            continue;
        }
        const tPFach &f = FFaecher[size_t(i)];
        QString eintrag = f.Kuerzel;
        if (erweitert) {
            // The level is shown only for MSA and MSAQ. Mathematics in an E course with grade 3
            // appears as "M(E,3)" there. For ESA its grade has already been converted to 2, and it
            // appears as "M(2)".
            const bool mitNiv =
                IstMSAoderQ(p) && (f.Niveau == QLatin1String("E") || f.Niveau == QLatin1String("G"));
            eintrag += QStringLiteral("(") + (mitNiv ? f.Niveau + QStringLiteral(",") : QString()) +
                       QString::number(f.FGNote) + QStringLiteral(")");
        }
        CodeAnhaengen(fks, eintrag);
    }
    return fks;
}

// Count over extended courses and subjects without level with set a, basic courses with set b.
int tPrognoseBerechnung::Zahl(int aFG, const tNoten &a, const tNoten &b, QString *fks) const
{
    // one walk per level, the codes appended as found: the lists per level, split and joined
    // again, gave the same codes in the same order
    if (fks) {
        fks->clear();
    }
    int anz = 0;
    // The order of the pairs sets the order of the codes: first E courses, then G courses, then
    // subjects without level. The first and last share set a because the same grades apply to
    // them.
    const std::pair<const tNoten *, QLatin1String> teile[] = {
        {&a, QLatin1String("E")}, {&b, QLatin1String("G")}, {&a, QLatin1String("X")}};
    for (const auto &[noten, niv] : teile) {
        for (int i = 1; i <= FAnzahlFaecher; ++i) {
            const tPFach &f = FFaecher[size_t(i)];
            if (MatchFG(i, aFG) && noten->enthaelt(f.FGNote) &&
                (f.Niveau == niv || (niv == QLatin1String("X") && f.Niveau.isEmpty()))) {
                ++anz;
                if (fks) {
                    CodeAnhaengen(*fks, f.Kuerzel);
                }
            }
        }
    }
    return anz;
}

// Finds the subjects that miss the required grade by aAnzNS steps, or by at least that many with
// alleDefizite. The sets follow from the lowest sufficient grade: 4 for ESA and EESA; 4 in E
// courses and 3 in G courses for MSA; 3 and 2 for MSAQ. A step count or result without a set
// leaves the count at 0 and the list empty.
void tPrognoseBerechnung::GetAnzFKsDef(int &anz, QString &fks, int aFG, tPrognose p, int aAnzNS,
                                       bool alleDefizite) const
{
    anz = 0;
    fks.clear();
    tNoten a, b;
    bool gesetzt = true;
    if (p == pESA || p == pEESA) {
        switch (aAnzNS) {
        case 1:
            a = alleDefizite ? tNoten{5, 6} : tNoten{5};
            break;
        case 2:
            a = {6};
            break;
        // Grades end at 6, which is two steps below 4, so three steps cannot occur here. The set
        // stays empty and the check below returns 0.
        case 3:
            break;
        default:
            gesetzt = false;
        }
        if (!gesetzt || a.leer()) {
            return;
        }
        anz = GetAnzMitNote(a, aFG, QString());
        fks = GetFKsMitNote(a, aFG, QString());
        return;
    }
    if (p == pMSA) {
        switch (aAnzNS) {
        case 1:
            a = alleDefizite ? tNoten{5, 6} : tNoten{5};
            // G courses are measured one grade more strictly than E courses: a 4 is already a
            // deficit of one step here, while an E course needs a 5 for that.
            b = alleDefizite ? tNoten{4, 5, 6} : tNoten{4};
            break;
        case 2:
            a = {6};
            b = alleDefizite ? tNoten{5, 6} : tNoten{5};
            break;
        case 3:
            b = {6};
            break;
        default:
            return;
        }
    } else if (p == pMSAQ) {
        switch (aAnzNS) {
        case 1:
            a = alleDefizite ? tNoten{4, 5, 6} : tNoten{4};
            b = alleDefizite ? tNoten{3, 4, 5, 6} : tNoten{3};
            break;
        case 2:
            // As an example, two steps for MSAQ without alleDefizite mean a 5 in an E course or a
            // subject without level, and a 4 in a G course.
            a = alleDefizite ? tNoten{5, 6} : tNoten{5};
            b = alleDefizite ? tNoten{4, 5, 6} : tNoten{4};
            break;
        case 3:
            a = {6};
            b = alleDefizite ? tNoten{5, 6} : tNoten{5};
            break;
        case 4:
            b = {6};
            break;
        default:
            return;
        }
    } else {
        return;
    }
    anz = Zahl(aFG, a, b, &fks);
    // The additional requirement is a shortfall of one step, so it counts in the query for one
    // step or for all deficits, but not in the queries for two or more steps alone.
    if (p == pMSA && aFG == 2 && (alleDefizite || aAnzNS == 1)) {
        // two grades of at least 3 in FG2 subjects without level; each missing one is a deficit
        const int f = GetAnzMitNote({1, 2, 3}, 2, QStringLiteral("X"));
        if (f < 2) {
            // This entry names no subject but the number of missing grades: with one sufficient
            // grade, "1x3" joins the list and the count rises by 1; with none, "2x3" and 2.
            CodeAnhaengen(fks, QString::number(2 - f) + QStringLiteral("x3"));
            anz += 2 - f;
        }
    }
}

// The counterpart to GetAnzFKsDef: finds grades better than required, which can make up for
// deficits. Results other than MSA and MSAQ have none, and the group must be named because the
// rules differ by group.
void tPrognoseBerechnung::GetAnzFKsAusgleiche(int &anz, QString &fks, int aFG, tPrognose p) const
{
    anz = 0;
    fks.clear();
    if (!IstMSAoderQ(p) || aFG == 0) {
        return;
    }
    if (p == pMSA && aFG == 2) {
        anz = GetAnzMitNote({1, 2}, 2, QString());
        fks = GetFKsMitNote({1, 2}, 2, QString());
        int dreier = 0;
        for (int i = 1; i <= FAnzahlFaecher; ++i) {
            const tPFach &f = FFaecher[size_t(i)];
            if (MatchFG(i, 2) && f.Niveau.isEmpty() && f.FGNote == 3) {
                // Two grades of 3 are used up by the requirement in GetAnzFKsDef, so the third is
                // the first that can compensate. With four of them, the last two in table order
                // are listed and the count rises by 2.
                if (++dreier > 2) {
                    CodeAnhaengen(fks, f.Kuerzel);
                }
            }
        }
        if (dreier > 2) {
            anz += dreier - 2;
        }
        return;
    }
    // One grade better than the lowest sufficient one: for MSA at least a 3 in E courses and a 2
    // in G courses, for MSAQ a 2 and a 1.
    const tNoten a = p == pMSA ? tNoten{1, 2, 3} : tNoten{1, 2};
    const tNoten b = p == pMSA ? tNoten{1, 2} : tNoten{1};
    anz = Zahl(aFG, a, b, &fks);
}

// Fills a missing LBNW or LBAL grade with the average of its single subjects. Grades 2, 3 and 3 in
// BI, CH and PH add up to 8, and 8 / 3 = 2.67 gives 3. The two flags record what was computed, so
// ZeigeLBNotenInfo must run afterwards.
void tPrognoseBerechnung::LernbereichsnotenErmitteln()
{
    FLBNWNoteBerechnet = false;
    FLBALNoteBerechnet = false;
    auto berechne = [this](const char *lb, std::initializer_list<const char *> faecher) {
        const int idx = GetFachIndexByFK(QLatin1String(lb));
        tPFach &ziel = FFaecher[size_t(idx)];
        // A grade that was entered always stands; the average is only for an empty one, and only
        // if the calculation is switched on.
        if (!ziel.Note.trimmed().isEmpty() || !FLBNotenBerechnen) {
            return false;
        }
        int summe = 0, anz = 0;
        for (const char *fk : faecher) {
            const int n = GetFachFGNote(QLatin1String(fk));
            // Subjects without a grade count neither in the sum nor in the divisor. One graded
            // subject is enough for an average.
            if (n != -1) {
                summe += n;
                ++anz;
            }
        }
        if (anz == 0) {
            return false;
        }
        // halves go to the even neighbour (2.5 gives 2, 3.5 gives 4)
        const int note = int(std::nearbyint(double(summe) / anz));
        // SetFach accepts any FGNote, so the average could lie outside the grades; such a value is
        // dropped.
        if (note < 1 || note > 6) {
            return false;
        }
        // Text and number are both set, since the later steps read one or the other. NoteInit is
        // left alone, so InitFGNoten removes the computed grade again.
        ziel.Note = QString::number(note);
        ziel.FGNote = note;
        return true;
    };
    FLBNWNoteBerechnet = berechne("LBNW", {"BI", "CH", "PH"});
    if (IsAPO05()) {
        FLBALNoteBerechnet = berechne("LBAL", {"AT", "AW", "AH"});
    }
}

void tPrognoseBerechnung::ZeigeLBNotenInfo(QString &ergebnis)
{
    ergebnis.clear();
    if (FLBNWNoteBerechnet) {
        Regeltext(ergebnis, QStringLiteral("Lernbereichsnote NW wurde berechnet (LBNW=\"") +
                                FFaecher[size_t(GetFachIndexByFK(QStringLiteral("LBNW")))].Note +
                                QStringLiteral("\")"));
    }
    if (IsAPO05() && FLBALNoteBerechnet) {
        Regeltext(ergebnis, QStringLiteral("Lernbereichsnote AL wurde berechnet (LBAL=\"") +
                                FFaecher[size_t(GetFachIndexByFK(QStringLiteral("LBAL")))].Note +
                                QStringLiteral("\")"));
    }
    if (!ergebnis.isEmpty()) {
        DokuZeilen(QStringLiteral("Lernbereichsnoten:"));
        DokuListe(ergebnis);
    }
}

// Checks whether the entered grades and levels fit together before a check uses them. All messages
// are collected first, so the user sees every problem at once; a single one is enough to return
// false, and the abort line is written even without full documentation.
bool tPrognoseBerechnung::VorpruefungNoten(tPrognose p, QString &ergebnis)
{
    ergebnis.clear();
    auto add = [&ergebnis](const QString &t) {
        ergebnis = AnhaengenMitTrenner(ergebnis, t, kBR, false, false);
    };
    auto hatNiv = [this](const char *fk) { return !GetFachNiveau(QLatin1String(fk)).isEmpty(); };
    auto benotet = [this](const char *fk) { return GetFachFGNote(QLatin1String(fk)) != -1; };
    const QString &jg = FASDJahrgang;
    // The year is compared as text, so it must be given with two digits: "8" would not match "08".
    if (IstMSAoderQ(p) && jg == QLatin1String("08") && (!hatNiv("E") || !hatNiv("M"))) {
        add(QStringLiteral("Prognose: MSA/MSAQ: Eine FLD muss in E <B>und</B> M vorhanden sein!"));
    }
    if (IstMSAoderQ(p) && jg == QLatin1String("10") && (!hatNiv("D") || !hatNiv("E") || !hatNiv("M"))) {
        add(QStringLiteral("Prognose: MSA/MSAQ: Eine FLD muss in D, E <B>und</B> M vorhanden sein!"));
    }
    // A GL grade replaces the single subjects, so both together are contradictory. Which subjects
    // belong to it depends on the regulation: PK under APO-SI05, WP under APO-SI20.
    if (benotet("GL")) {
        if (IsAPO05() && (benotet("EK") || benotet("GE") || benotet("PK"))) {
            add(QStringLiteral(
                "APO-SI05: Wenn GL-Note vergeben, sind Einzelnoten in EK, GE oder PK <B>nicht</B> "
                "zulässig!"));
        } else if (IsAPO20() && (benotet("EK") || benotet("GE") || benotet("WP"))) {
            add(QStringLiteral(
                "APO-SI20: Wenn GL-Note vergeben, sind Einzelnoten in EK, GE oder WP <B>nicht</B> "
                "zulässig!"));
        }
    }
    if (hatNiv("CH") && hatNiv("PH")) {
        add(QStringLiteral("Eine FLD in CH <B>und</B> PH ist nicht zulässig!"));
    }
    if (IstMSAoderQ(p) && !hatNiv("CH") && !hatNiv("PH") && jg == QLatin1String("10")) {
        add(QStringLiteral("Prognose: MSA/MSAQ: Eine FLD muss in CH <B>oder</B> in PH stattfinden!"));
    }
    if (p == pEESA) {
        // Has to come before the two checks below: an average computed here counts as a grade, and
        // the message appears only if neither was available.
        LernbereichsnotenErmitteln();
        if (FFaecher[size_t(GetFachIndexByFK(QStringLiteral("LBNW")))].Note.isEmpty()) {
            add(QStringLiteral("Lernbereichsnote NW nicht vorhanden"));
        }
        if (IsAPO05() && FFaecher[size_t(GetFachIndexByFK(QStringLiteral("LBAL")))].Note.isEmpty()) {
            add(QStringLiteral("Lernbereichsnote AL nicht vorhanden"));
        }
    }
    if (ergebnis.isEmpty()) {
        return true;
    }
    ZeileAnfuegen(QStringLiteral("Es sind Fehler bei der Vorprüfung der Noten aufgetreten:"));
    DokuListe(ergebnis);
    ZeileAnfuegen(FehlerText(QStringLiteral("Die Berechnung der Prognose wird abgebrochen ...")));
    return false;
}

bool tPrognoseBerechnung::SetFaecherGruppen(tPrognose p, QString &ergebnis)
{
    return FaecherGruppenSetzen(p, &ergebnis);
}

// Rebuilds both groups from the current grades and converts grades where the result requires it. A
// null text saves building the documentation, while groups and grades come out the same. Returns
// false if either group stays empty, because the rules need grades in both.
bool tPrognoseBerechnung::FaecherGruppenSetzen(tPrognose p, QString *text)
{
    QString leer;
    QString &ergebnis = text ? *text : leer;
    ergebnis.clear();
    FFG[1].reset();
    FFG[2].reset();
    QString ignoriert, ersetzt;
    // the lists of ignored and replaced subjects are documentation only
    const auto merke = [text](QString &liste, const QString &fk) {
        if (text) {
            CodeAnhaengen(liste, fk);
        }
    };
    // Read once before the loop, which rewrites the FGNote values as it goes.
    const bool glBenotet = GetFachFGNote(QStringLiteral("GL")) != -1;
    for (int i = 1; i <= FAnzahlFaecher; ++i) {
        tPFach &f = FFaecher[size_t(i)];
        const QString &fk = f.Kuerzel;
        const quint64 schluessel = m_kuerzelSchluessel[size_t(i)];
        if (f.APOIgno) {
            merke(ignoriert, fk);
            continue;
        }
        if (p != pEESA && IstEinerVon(fk, schluessel, {"LBNW", "LBAL"})) {
            merke(ignoriert, fk);
            continue;
        }
        // Read anew from the text each time, so that conversions do not add up: a 3 in an E course
        // becomes 2 for ESA and again 2 for EESA, not 1.
        f.FGNote = FGNoteAusNote(f.Note);
        if (f.FGNote == -1) {
            continue;
        }
        // The GL grade already stands for these subjects; counting them too would weigh the area
        // twice.
        if (glBenotet && IstEinerVon(fk, schluessel, {"EK", "GE", "PK", "WP"})) {
            merke(ignoriert, fk);
            continue;
        }
        // An E course grade counts one better here, as if earned in a G course: 3 becomes 2, while
        // a 1 stays 1. Niveau itself remains E; only the documentation writes "(G)".
        if ((p == pESA || p == pEESA) && f.Niveau == QLatin1String("E") && f.FGNote > 1) {
            --f.FGNote;
            if (text) {
                CodeAnhaengen(ersetzt, fk + QStringLiteral("(G):") + QString::number(f.FGNote));
            }
        }
        bool fg1 = false;
        bool ignorieren = false;
        switch (p) {
        case pESA:
            fg1 = IstEinerVon(fk, schluessel, {"D", "M"});
            // The comparison uses the subject name and not the code, so the list of additional
            // languages has to hold names. D and M stay in FG1 even if they were listed there.
            ignorieren = !fg1 && IsZusaetzlicheFremdsprache(f.Fach);
            break;
        case pEESA:
            fg1 = IstEinerVon(fk, schluessel, {"D", "M", "LBNW"}) || (IsAPO05() && IstEinerVon(fk, schluessel, {"LBAL"}));
            if (!fg1) {
                // For EESA the area grades LBNW and, under APO-SI05, LBAL stand in FG1 for these
                // single subjects, which are therefore left out.
                if (IstEinerVon(fk, schluessel, {"BI", "PH", "CH"}) ||
                    (IsAPO05() && IstEinerVon(fk, schluessel, {"AT", "AW", "AH"})) ||
                    (IsAPO20() && IstEinerVon(fk, schluessel, {"LBAL"}))) {
                    merke(ignoriert, fk);
                    continue;
                }
                ignorieren = IsZusaetzlicheFremdsprache(f.Fach);
            }
            break;
        default:
            fg1 = IstEinerVon(fk, schluessel, {"D", "M", "E", "WPU"});
            break;
        }
        if (ignorieren) {
            merke(ignoriert, f.Fach);
            continue;
        }
        // Only subjects with a grade get this far, so a group never contains one whose FGNote is
        // -1 at this point.
        FFG[fg1 ? 1 : 2].set(size_t(i));
    }
    // Needs both groups complete, because it counts the E courses in them. It also assigns its
    // text instead of appending, so it must run before the lines below add theirs.
    ZusaetzlicheEFaecherVorbereiten(p, text);
    if (!ignoriert.isEmpty()) {
        ergebnis =
            AnhaengenMitTrenner(ergebnis, QStringLiteral("Ignoriere Fächer: ") + ignoriert, kBR, true, true);
    }
    if (!ersetzt.isEmpty()) {
        ergebnis =
            AnhaengenMitTrenner(ergebnis, QStringLiteral("FLD-Ersetzungen: ") + ersetzt, kBR, true, true);
    }
    if (FFG[1].any() && FFG[2].any()) {
        return true;
    }
    if (!text) {
        return false;
    }
    ergebnis = AnhaengenMitTrenner(
        ergebnis, FehlerText(QStringLiteral("FG1 und/oder FG2 enthält keine Leistungsdaten")), kBR, true,
        true);
    return false;
}

void tPrognoseBerechnung::PrepareZusaetzlicheEFaecher(tPrognose p, QString &ergebnis)
{
    ZusaetzlicheEFaecherVorbereiten(p, &ergebnis);
}

// Turns surplus E courses into G courses with a grade one better. For MSA with E courses in D, E,
// M and CH, there are 4 where 2 are needed: CH and M are converted. For MSAQ, 3 are needed: CH is
// converted and M stays, since FG1 alone has no more than 3.
void tPrognoseBerechnung::ZusaetzlicheEFaecherVorbereiten(tPrognose p, QString *text)
{
    if (!IstMSAoderQ(p)) {
        return;
    }
    const int soll = p == pMSA ? 2 : 3;
    const int e1 = GetAnzMitNiv(1, QStringLiteral("E"));
    const int e2 = GetAnzMitNiv(2, QStringLiteral("E"));
    if (e1 + e2 <= soll) {
        return;
    }
    QStringList eintraege;
    // Converts a subject only if it belongs to a group and still has level E; a 3 becomes 2, and a
    // 1 stays 1. Grade and level change together, because Zahl picks the grade set by level.
    // InitFGNoten brings the old level back.
    auto zuG = [&](const char *fk) {
        const int i = GetFachIndexByFK(QLatin1String(fk));
        tPFach &f = FFaecher[size_t(i)];
        if (MatchFG(i, 0) && f.Niveau == QLatin1String("E")) {
            f.FGNote = std::max(1, f.FGNote - 1);
            f.Niveau = QStringLiteral("G");
            if (text) {
                eintraege << f.Kuerzel + QStringLiteral("(G):") + QString::number(f.FGNote);
            }
        }
    };
    if (e2 > 0) {
        zuG("CH");
        zuG("PH");
    }
    // Asks for the E courses of FG1 alone, counted before any conversion, so converting CH or PH
    // does not affect this decision.
    if (e1 > soll) {
        zuG("M");
    }
    if (text && !eintraege.isEmpty()) {
        *text = QStringLiteral("FLD-Ersetzungen: ") + eintraege.join(QLatin1Char(','));
    }
}

bool tPrognoseBerechnung::FaechergruppenAusgeben(tPrognose p, QString &ergebnis)
{
    // Each check numbers its sections from 1, and the subject groups are its first section.
    m_abschnitt = 0;
    AbschnittsKopf(QStringLiteral("Fächergruppen:"));
    // the group texts only where the documentation shows them
    if (!FaecherGruppenSetzen(p, FFullDokuMode ? &ergebnis : nullptr)) {
        DokuListe(ergebnis);
        return false;
    }
    // the group lists are documentation only: every caller's check starts its result afresh
    if (FFullDokuMode) {
        // Written after the grouping, so the lists show the converted grades and levels that the
        // following counts work with.
        ergebnis = AnhaengenMitTrenner(ergebnis, QStringLiteral("<B>FG1: </B>") + GetFKsAusFG(1, p, true), kBR,
                                       false, false);
        ergebnis = AnhaengenMitTrenner(ergebnis, QStringLiteral("<B>FG2: </B>") + GetFKsAusFG(2, p, true), kBR,
                                       false, false);
        DokuListe(ergebnis);
    }
    return true;
}

} // namespace rules
