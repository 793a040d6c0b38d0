#pragma once

// The condition of the individual filter ("Filter I"): the fragment builders every criterion
// uses, and the criteria of the student record in their fixed order. Every value a criterion
// contributes is a bound value; integers are integers by type.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "selection/sqlbedingung.h"

namespace selection {

// A tri-state yes/no panel: not chosen, yes, no.
enum class TJaNein { Undefiniert, Ja, Nein };

class TFilterIBauer
{
public:
    // The three accumulators: the student row and current section, one chosen section ("LAD"),
    // the chosen section's remark row ("LADM").
    SqlBedingung FCond, FLAD_Cond, FLAD_Memo_Cond;

    void AddCond(const SqlBedingung &teil) { anhaengen(FCond, teil); }
    void AddSectionCond(const SqlBedingung &teil) { anhaengen(FLAD_Cond, teil); }
    void AddSectionMemoCond(const SqlBedingung &teil) { anhaengen(FLAD_Memo_Cond, teil); }

    // Each returns the fragment (empty when the control adds nothing); the caller adds it.
    SqlBedingung EqualPart(const QString &spalte, const QVariant &wert, bool negiert);
    SqlBedingung InListPart(const QString &spalte, const QVariantList &werte, bool negiert);
    SqlBedingung SectionListPart(const QString &spalte, const QVariantList &werte, bool leerGewaehlt,
                                 bool negiert);
    // A date takes part when it is valid (after the zero date).
    SqlBedingung DateRangePart(const QString &spalte, bool negiert, const QDate &von, const QDate &bis);
    // Never negated; bis -1 with von above 0: exactly von.
    SqlBedingung IntRangePart(const QString &spalte, int von, int bis);
    SqlBedingung YesNoPart(const QString &spalte, TJaNein panel, const QVariant &nein, const QVariant &ja);
    // Index 0 "Ja" ('+'), 1 "Nein" ('-'), anything else nothing.
    SqlBedingung YesNoChoicePart(const QString &spalte, int index, bool negiert);
    SqlBedingung NullPart(const QString &spalte, bool vorhanden);

    // A new placeholder bound to the value (":fiN").
    QString platzhalter(const QVariant &wert, QVariantMap &werte);
    QString platzhalterListe(const QVariantList &liste, QVariantMap &werte);

private:
    static void anhaengen(SqlBedingung &ziel, const SqlBedingung &teil);
    int m_nummer = 0;
};

// The criteria of the student record (the first page of the dialog) as the controls hold them.
struct TFilterIKriterien
{
    QVariantList Status; // integer keys
    bool StatusNegiert = false;
    int Geschlecht = 0; // 3 männlich, 4 weiblich, 5 divers, 6 ohne Angabe; 0 none
    bool GeschlechtNegiert = false;
    QDate GeburtVon, GeburtBis;
    bool GeburtNegiert = false;
    QVariantList StaatKrz;
    bool StaatKrzNegiert = false;
    QDate AufnahmeVon, AufnahmeBis;
    bool AufnahmeNegiert = false;
    QVariantList Konfession;
    bool KonfessionNegiert = false;
    QVariantList Orte; // place IDs
    bool OrteNegiert = false;
    QString Geburtsort; // a beginning of the text
    QString Kreis;      // comma-separated
    TJaNein Geloescht = TJaNein::Nein;
    TJaNein Gesperrt = TJaNein::Undefiniert;
    TJaNein Volljaehrig = TJaNein::Undefiniert;
    TJaNein KeineAuskunft = TJaNein::Undefiniert;
    TJaNein NeuZugewandert = TJaNein::Undefiniert;
    int ZuzugVon = 0, ZuzugBis = 0;
    int EPJahre = 0;
    // Guardians of a kind (ErzieherArt_ID); negated: guardians of another or no kind.
    QVariant ErzieherArt;
    bool ErzieherArtNegiert = false;
    bool GanzeAbfrageNegieren = false;
};

// BuildCondition over these criteria, in their fixed order; empty when nothing is chosen.
SqlBedingung FilterIBedingung(const TFilterIKriterien &k);

// A typed beginning of a text as a LIKE pattern with "!" as escape character: what is typed
// stands for itself, "%" follows.
QString LikeAnfang(const QString &text);

} // namespace selection
