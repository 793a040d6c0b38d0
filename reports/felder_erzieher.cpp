// The calculated fields of the guardians (salutations, address block, singular or plural
// words) and of the department of the student's class (the head's gendered title).

#include <QPointer>

#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/felder_zusatz.h"
#include "reports/rechenfelder.h"

namespace felder_erzieher_detail {

using T = db::FieldType;
using reports::RechenfeldDekl;

// These names have to match the ones erzieher() writes, so a new calculated field needs an entry
// here and a set call there.
const RechenfeldDekl ErzieherFelder[] = {
    {"ErzStrasse", T::String, 80},
    {"Bezeichnung", T::String, 80},
    {"ErzOrtsteil", T::String, 80},
    {"PLZ", T::String, 10},
    {"ErzPLZ", T::String, 10},
    {"Ortsname", T::String, 80},
    {"FormaleAnrede", T::String, 255},
    {"FormaleAnrede2", T::String, 255},
    {"VornamenUndName", T::String, 255},
    {"BriefAnrede", T::String, 255},
    {"BriefAdresse", T::String, 255},
    {"ErzPLZOrt", T::String, 100},
    {"ErzIchOderWir", T::String, 5},
    {"ErzMeinOderUnser", T::String, 5},
    {"ErzE_M", T::String, 2},
    {"Erz1StaatLang", T::String, 80},
    {"Erz2StaatLang", T::String, 80},
};

const RechenfeldDekl AbteilungFelder[] = {
    {"AbteilungsLeiterMW", T::String, 40},
};

const QString CRLF = QStringLiteral("\r\n");

// Keine stands for a missing or unrecognised salutation. Every place that chooses a wording has
// its own fallback for it.
enum class Anrede { Herr, Frau, Keine };

// Searches for a part of the text and ignores case, so "Herrn" and "herr" both count as Herr. Herr
// is tested first, so a text with both words, such as "Frau/Herr", gives Herr. An empty text gives
// Keine.
Anrede anredeVon(const QString &text)
{
    if (text.contains(QLatin1String("Herr"), Qt::CaseInsensitive))
        return Anrede::Herr;
    if (text.contains(QLatin1String("Frau"), Qt::CaseInsensitive))
        return Anrede::Frau;
    return Anrede::Keine;
}

// The blank belongs to the title, so a missing title leaves no double space: "Dr." gives "Dr. "
// and an empty title gives nothing. Callers append the name directly.
QString mitTitel(const QString &titel)
{
    return titel.isEmpty() ? QString() : titel + QLatin1Char(' ');
}

// Holds what the calculation handlers need between rows. It is a QObject child of the report
// module, which therefore deletes it, and the handlers set in ErzieherfelderAnlegen() keep a plain
// pointer to it. The object name set in the constructor is the mark by which that function
// recognises an earlier setup, so both spellings must agree.
class Kontext : public QObject
{
public:
    explicit Kontext(TdmReports &dm) : QObject(&dm), dm(dm)
    {
        setObjectName(QStringLiteral("Erzieherfelder"));
    }
    TdmReports &dm;
    reports::Nachschlagen N;

    db::Query *q(const char *name) const { return dm.QueryByName(QString::fromLatin1(name)); }

    // Fills one guardian row. The address parts come first because the address block at the end
    // reuses strasse, plz and ort. Two different tests decide whether there is a second person:
    // the salutations and name lines look at Name2, while the words "wir", "unser" and "en" look
    // at Vorname2.
    void erzieher(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        auto txt = [&](const char *n) { return F.text(d, n); };
        auto set = [&](const char *n, const QString &v) { F.setze(d, n, v); };
        // 1, 2
        const QString strasse = (txt("ErzStrassenname") + QLatin1Char(' ') + txt("ErzHausNr")).trimmed() +
                                QLatin1Char(' ') + txt("ErzHausNrZusatz");
        set("ErzStrasse", strasse);
        // The row carries just the ID, and the wording comes from the lookup query. If the row has
        // no such field, the target is not written.
        if (const db::Field *art = F(d, "ErzieherArt_ID"))
            set("Bezeichnung", N.textL(q("qryErzArt"), "ID", art->value(), "Bezeichnung"));
        if (const db::Field *teil = F(d, "ErzOrtsteil_ID"))
            set("ErzOrtsteil", N.textL(q("qryOrtsteile"), "ID", teil->value(), "Bezeichnung"));
        // Both stay empty when the row has no ErzOrt_ID field. They are still written below, and
        // the town line is built from them too.
        QString plz, ort;
        if (const db::Field *o = F(d, "ErzOrt_ID")) {
            plz = N.textL(q("qryOrte"), "ID", o->value(), "PLZ");
            ort = N.textL(q("qryOrte"), "ID", o->value(), "Bezeichnung");
        }
        set("PLZ", plz);
        set("ErzPLZ", plz);
        set("Ortsname", ort);

        const QString anrede1 = txt("Anrede1"), anrede2 = txt("Anrede2");
        const QString titel1 = txt("Titel1"), titel2 = txt("Titel2");
        const QString name1 = txt("Name1"), name2 = txt("Name2");
        const QString vorname1 = txt("Vorname1"), vorname2 = txt("Vorname2");
        // The two results steer the formal salutation, the letter salutation and the address
        // block, so one change in anredeVon() reaches all three.
        const Anrede a1 = anredeVon(anrede1), a2 = anredeVon(anrede2);

        // 3: formal salutation
        QString formal1 = a1 == Anrede::Herr   ? QStringLiteral("Sehr geehrter Herr ")
                          : a1 == Anrede::Frau ? QStringLiteral("Sehr geehrte Frau ")
                                               : QString();
        // The first person decides the branch. Without a recognised first salutation the general
        // wording is used, even if the second person has a recognised one.
        if (!formal1.isEmpty()) {
            formal1 += mitTitel(titel1) + name1;
            QString formal2;
            // Example: Herr Dr. Meier and Frau Meier give "Sehr geehrter Herr Dr. Meier, sehr
            // geehrte Frau Meier," in FormaleAnrede. FormaleAnrede2 has the same words with a line
            // break after the first comma. A second name without a recognised salutation is left
            // out, and both fields then hold the first person alone.
            if (!name2.isEmpty()) {
                // Lower case, because this part continues the sentence after the first person's
                // comma.
                formal2 = a2 == Anrede::Herr   ? QStringLiteral("sehr geehrter Herr ")
                          : a2 == Anrede::Frau ? QStringLiteral("sehr geehrte Frau ")
                                               : QString();
                if (!formal2.isEmpty())
                    formal2 += mitTitel(titel2) + name2;
            }
            if (!formal2.isEmpty()) {
                set("FormaleAnrede2", formal1 + QLatin1Char(',') + CRLF + formal2 + QLatin1Char(','));
                set("FormaleAnrede", formal1 + QStringLiteral(", ") + formal2 + QLatin1Char(','));
            } else {
                set("FormaleAnrede", formal1 + QLatin1Char(','));
                set("FormaleAnrede2", formal1 + QLatin1Char(','));
            }
        } else {
            set("FormaleAnrede", QStringLiteral("Sehr geehrte Dame, sehr geehrter Herr,"));
        }

        // 4: first names and surnames
        const QString person1 = mitTitel(titel1) + vorname1, person2 = mitTitel(titel2) + vorname2;
        // A shared surname is written once: Anna and Bernd Meier become "Anna und Bernd Meier",
        // while different surnames give "Anna Meier und Bernd Schulz". The comparison is exact, so
        // a difference in case or a stray blank leads to the long form.
        if (name2.isEmpty())
            set("VornamenUndName", person1 + QLatin1Char(' ') + name1);
        else if (name2 == name1)
            set("VornamenUndName", person1 + QStringLiteral(" und ") + person2 + QLatin1Char(' ') + name1);
        else
            set("VornamenUndName", person1 + QLatin1Char(' ') + name1 + QStringLiteral(" und ") + person2 +
                                       QLatin1Char(' ') + name2);

        // 5: letter salutation and the names of the address block
        const QString wen1 = a1 == Anrede::Herr   ? QStringLiteral("Herrn ")
                             : a1 == Anrede::Frau ? QStringLiteral("Frau ")
                                                  : QStringLiteral("Frau/Herrn ");
        QString brief = wen1 + mitTitel(titel1) + vorname1 + QLatin1Char(' ') + name1;
        // Both texts start with the same first person and part here: the letter salutation adds
        // the second person after a comma, the address block on a new line.
        QString adresse = brief;
        if (!name2.isEmpty()) {
            const QString zweiter = mitTitel(titel2) + vorname2 + QLatin1Char(' ') + name2;
            brief += (a2 == Anrede::Herr   ? QStringLiteral(", Herrn ")
                      : a2 == Anrede::Frau ? QStringLiteral(", Frau ")
                                           : QStringLiteral(", Frau/Herr ")) +
                     zweiter;
            adresse += CRLF +
                       (a2 == Anrede::Herr   ? QStringLiteral("Herrn ")
                        : a2 == Anrede::Frau ? QStringLiteral("Frau ")
                                             : QStringLiteral("Frau/Herrn ")) +
                       zweiter;
        }
        set("BriefAnrede", brief);

        // 6, 7
        const QString plzOrt =
            dm.AdresseOrtVorPLZ() ? ort + QStringLiteral(", ") + plz : plz + QLatin1Char(' ') + ort;
        set("ErzPLZOrt", plzOrt);
        // Closes the name lines. The finished block reads: first person, second person if there is
        // one, address supplement if there is one, street, town line.
        adresse += CRLF;
        // The line break is added together with the supplement, so an empty one leaves no blank
        // line in the address.
        if (const QString zusatz = txt("ErzAdrZusatz"); !zusatz.isEmpty())
            adresse += zusatz + CRLF;
        adresse += strasse + CRLF + plzOrt;
        set("BriefAdresse", adresse);

        // 8, 9
        const bool zwei = !vorname2.isEmpty();
        set("ErzIchOderWir", zwei ? QStringLiteral("wir") : QStringLiteral("ich"));
        set("ErzMeinOderUnser", zwei ? QStringLiteral("unser") : QStringLiteral("mein"));
        set("ErzE_M", zwei ? QStringLiteral("en") : QStringLiteral("e"));
        set("Erz1StaatLang", dm.StaatsangehoerigkeitText(txt("Erz1StaatKrz")));
        set("Erz2StaatLang", dm.StaatsangehoerigkeitText(txt("Erz2StaatKrz")));
    }

    // Turns the gender code of the department row into the head's title. The result is written
    // even when it is empty.
    void abteilung(db::Dataset &d)
    {
        static thread_local reports::FeldZugriff F;
        bool zahl = false;
        // Empty or non-numeric text ends up as 0 and so gets the form with both endings. A number
        // without a case of its own, such as 7, leaves the title empty.
        int code = F.text(d, "Geschlecht").trimmed().toInt(&zahl);
        if (!zahl)
            code = 0;
        QString wort;
        switch (code) {
        case 0:
            wort = QStringLiteral("Abteilungsleiter/-in");
            break;
        case 3:
            wort = QStringLiteral("Abteilungsleiter");
            break;
        case 4:
            wort = QStringLiteral("Abteilungsleiterin");
            break;
        case 5:
        case 6:
            wort = QStringLiteral("Abteilungsleiter*in");
            break;
        default:
            break;
        }
        F.setze(d, "AbteilungsLeiterMW", wort);
    }
};

} // namespace felder_erzieher_detail

namespace reports {

// Declares the calculated fields and attaches the handlers to both queries. A query that does not
// exist is passed over without affecting the other.
void ErzieherfelderAnlegen(TdmReports &dm)
{
    using namespace felder_erzieher_detail;
    // A repeated call ends here, so there is one context and the fields are not declared a second
    // time.
    if (dm.findChild<Kontext *>(QStringLiteral("Erzieherfelder"), Qt::FindDirectChildrenOnly))
        return;
    auto *k = new Kontext(dm);
    if (db::Query *q = dm.qrySchErzAdr()) {
        RechenfelderDeklarieren(q, ErzieherFelder);
        q->onCalcFields = [k](db::Dataset &d) { k->erzieher(d); };
    }
    if (db::Query *q = dm.QueryByName(QStringLiteral("qrySchuelerAbteilung"))) {
        RechenfelderDeklarieren(q, AbteilungFelder);
        q->onCalcFields = [k](db::Dataset &d) { k->abteilung(d); };
    }
}

} // namespace reports
