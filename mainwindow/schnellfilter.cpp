/*
 * Turns the choices of the quick-filter panel into an SQL condition with named placeholders, the
 * map of values bound to them and a readable description. SchnellfilterAnwenden picks the path by
 * filter kind: the standard and simple kinds share one builder, the two special kinds have fixed
 * conditions, and any other kind yields a result not marked as set. The result also carries the
 * choices as corrected on the way, so the panel can show what is really listed.
 * SchnellfilterUebernehmen then copies a set result to the student object. The remaining functions
 * derive panel visibility, the status check list and the admission presets from their arguments
 * alone.
 */
#include "mainwindow/schnellfilter.h"

#include <QStringList>

#include "core/db/connection.h"
#include "students/markierteschueler.h"

namespace {

// The IDs follow the order of the typed text, and the first catalogue row with the abbreviation
// wins. With rows 3="5" and 4="6", the text "6, x,,5" gives 4,3: the unknown "x" and the empty
// part drop out. An abbreviation typed twice gives its ID twice.
QList<int> schnellfilterJahrgangsIDs(const QString &text, const QList<TJahrgangEintrag> &jahrgaenge)
{
    QList<int> ids;
    for (const QString &teil : text.split(QLatin1Char(','))) {
        const QString krz = teil.trimmed();
        if (krz.isEmpty())
            continue;
        for (const TJahrgangEintrag &j : jahrgaenge) {
            if (j.InternKrz.compare(krz, Qt::CaseInsensitive) == 0) {
                ids << j.ID;
                break;
            }
        }
    }
    return ids;
}

// For "sfStatus" with the values 2 and 6 this returns ":sfStatus0,:sfStatus1" and binds
// sfStatus0=2 and sfStatus1=6; the map keys carry no colon. Each list in one condition needs its
// own prefix, because insert replaces an equal key. An empty list returns an empty string, which
// would leave "IN ()", so callers make sure of at least one value.
QString schnellfilterPlatzhalter(const QString &praefix, const QList<int> &werte, QVariantMap &gebunden)
{
    QStringList namen;
    for (qsizetype i = 0; i < werte.size(); ++i) {
        const QString name = praefix + QString::number(i);
        gebunden.insert(name, werte[i]);
        namen << QLatin1Char(':') + name;
    }
    return namen.join(QLatin1Char(','));
}

// The kind is changed too, so a request without a filter leaves here as the standard filter.
void schnellfilterStandardSetzen(TSchnellfilterErgebnis &e, bool externeWieAktive)
{
    e.Auswahl.StandardStatiSetzen(externeWieAktive);
    e.Auswahl.LookupsLeeren();
    e.Typ = ftStandard;
}

// Status, the seven lookups and the delete mark (kinds ftStandard and ftSimple).
void schnellfilterAufbauen(TSchnellfilterErgebnis &e, const TSchnellfilterKontext &kontext,
                           const QList<TJahrgangEintrag> &jahrgaenge)
{
    TSchnellfilterAuswahl &a = e.Auswahl;
    QList<int> nummern;
    QStringList texte;
    // Reads the ticks afresh on each call, because the ticks may be restored to the default
    // between two calls.
    auto angehakte = [&] {
        nummern.clear();
        texte.clear();
        for (const TStatusEintrag &s : a.Stati) {
            if (s.Angehakt) {
                nummern << s.Nummer;
                texte << s.Text;
            }
        }
    };
    angehakte();
    if (nummern.isEmpty()) {
        // Nothing ticked: the active students, ticked again so the panel shows what is listed.
        a.StandardStatiSetzen(kontext.ExterneWieAktive);
        angehakte();
        // Numbers added here have no caption, so the description names no status for them.
        // Counting external students as active gives "IN" over 2 and 6, otherwise over 2 alone.
        if (nummern.isEmpty()) {
            // A catalogue without these statuses still lists the active ones.
            nummern << 2;
            if (kontext.ExterneWieAktive)
                nummern << 6;
        }
    }
    // This part must come first and is never empty: each later part is appended with a leading "
    // AND".
    QString bed = QStringLiteral("Schueler.Status IN (%1)")
                      .arg(schnellfilterPlatzhalter(QStringLiteral("sfStatus"), nummern, e.Werte));
    QString text = texte.join(QLatin1Char(','));

    if (!a.Jahrgaenge.trimmed().isEmpty()) {
        const QList<int> ids = schnellfilterJahrgangsIDs(a.Jahrgaenge, jahrgaenge);
        // When no typed abbreviation is in the catalogue, grade levels are left out of both the
        // condition and the description, so the two stay in step.
        if (!ids.isEmpty()) {
            bed += QStringLiteral(" AND SchuelerLernabschnittsdaten.Jahrgang_ID IN (%1)")
                       .arg(schnellfilterPlatzhalter(QStringLiteral("sfJahrgang"), ids, e.Werte));
            text += QStringLiteral(", Jahrgang=") + a.Jahrgaenge;
        }
    }

    if (!a.Klassen.trimmed().isEmpty()) {
        // One star anywhere makes the whole entry a single pattern, and a comma in it is then an
        // ordinary character: "5*,6a" is matched as "5%,6a".
        if (a.Klassen.contains(QLatin1Char('*'))) {
            bed += QStringLiteral(" AND Klassen.Klasse LIKE :sfKlassenMuster ESCAPE '!'");
            e.Werte.insert(QStringLiteral("sfKlassenMuster"), SchnellfilterLikeMuster(a.Klassen.trimmed()));
            text += QStringLiteral(", Klasse enthält ") + QString(a.Klassen).remove(QLatin1Char('*'));
        } else {
            // Placeholders are numbered by the names accepted so far, so "5a,,5b" uses sfKlasse0
            // and sfKlasse1 without a gap.
            QStringList namen;
            for (const QString &teil : a.Klassen.split(QLatin1Char(','))) {
                const QString name = teil.trimmed();
                if (name.isEmpty())
                    continue;
                const QString param = QStringLiteral("sfKlasse") + QString::number(namen.size());
                e.Werte.insert(param, name);
                namen << QLatin1Char(':') + param;
            }
            if (!namen.isEmpty()) {
                bed += QStringLiteral(" AND Klassen.Klasse IN (%1)").arg(namen.join(QLatin1Char(',')));
                text += QStringLiteral(", Klasse=") + a.Klassen;
            }
        }
    }

    // For this and the following lookups the shown text decides whether the choice counts; the key
    // is only the value bound. EXISTS tests membership without a join, so a student is not
    // repeated in the list by his course rows.
    if (!a.KursText.isEmpty()) {
        bed += QStringLiteral(
            " AND EXISTS (SELECT KS.Schueler_ID FROM Kurs_Schueler KS WHERE KS.Kurs_ID=:sfKurs "
            "AND KS.Schueler_ID=Schueler.ID)");
        e.Werte.insert(QStringLiteral("sfKurs"), a.Kurs);
        text += QStringLiteral(", Kurs=") + a.KursText;
    }
    if (!a.SGLText.isEmpty()) {
        bed += QStringLiteral(" AND SchuelerLernabschnittsdaten.ASDSchulgliederung=:sfSGL");
        e.Werte.insert(QStringLiteral("sfSGL"), a.SGL.toString());
        text += QStringLiteral(", SGL=") + a.SGLText;
    }
    if (!a.FachklasseText.isEmpty()) {
        bed += QStringLiteral(" AND SchuelerLernabschnittsdaten.Fachklasse_ID=:sfFachklasse");
        e.Werte.insert(QStringLiteral("sfFachklasse"), a.Fachklasse);
        text += QStringLiteral(", Fachklasse=") + a.FachklasseText;
    }
    // A department is reached through its classes: the subquery collects the class IDs assigned to
    // it, and the student's term must lie in one of them. The location below works the same way
    // through a mark on the class.
    if (!a.AbteilungText.isEmpty()) {
        bed += QStringLiteral(" AND SchuelerLernabschnittsdaten.Klassen_ID IN (SELECT AKL.Klassen_ID FROM "
                              "EigeneSchule_Abt_Kl AKL WHERE AKL.Abteilung_ID=:sfAbteilung)");
        e.Werte.insert(QStringLiteral("sfAbteilung"), a.Abteilung);
        text += QStringLiteral(", Abteilung=") + a.AbteilungText;
    }
    if (!a.StandortText.isEmpty()) {
        bed +=
            QStringLiteral(" AND SchuelerLernabschnittsdaten.Klassen_ID IN (SELECT K.ID FROM Klassen K WHERE "
                           "K.AdrMerkmal=:sfStandort)");
        e.Werte.insert(QStringLiteral("sfStandort"), a.Standort.toString());
        text += QStringLiteral(", Standort=") + a.StandortText;
    }

    // Added whatever the panel holds, so students marked as deleted stay out of both kinds of
    // list.
    bed += QStringLiteral(" AND Schueler.Geloescht=:sfGeloescht");
    e.Werte.insert(QStringLiteral("sfGeloescht"), QStringLiteral("-"));
    e.Bedingung = bed;
    e.BedingungText = text;
    e.Gesetzt = true;
}

} // namespace

// A failed query gives an empty list, the same as an empty table. The order by ID matters to the
// searches that take the first match: of two rows with equal abbreviations the lower ID wins.
QList<TJahrgangEintrag> JahrgaengeLesen(db::Connection &conn)
{
    QList<TJahrgangEintrag> liste;
    db::ResultSet rs;
    if (!conn.select(
            QStringLiteral("SELECT ID, InternKrz, ASDJahrgang FROM EigeneSchule_Jahrgaenge ORDER BY ID"), rs))
        return liste;
    for (const QVariantList &row : rs.rows)
        liste << TJahrgangEintrag{row.value(0).toInt(), row.value(1).toString(), row.value(2).toString()};
    return liste;
}

// Text and key are emptied in pairs, since a left-over text alone would still add its condition.
// The statuses keep their ticks.
void TSchnellfilterAuswahl::LookupsLeeren()
{
    Jahrgaenge.clear();
    Klassen.clear();
    KursText.clear();
    Kurs.clear();
    SGLText.clear();
    SGL.clear();
    FachklasseText.clear();
    Fachklasse.clear();
    AbteilungText.clear();
    Abteilung.clear();
    StandortText.clear();
    Standort.clear();
}

// Every entry is assigned, so old ticks disappear in the same pass. A catalogue without 2 and 6
// ends up with nothing ticked, which schnellfilterAufbauen handles by itself.
void TSchnellfilterAuswahl::StandardStatiSetzen(bool externeWieAktive)
{
    for (TStatusEintrag &s : Stati)
        s.Angehakt = s.Nummer == 2 || (externeWieAktive && s.Nummer == 6);
}

// A status that is not in the list leaves all entries unticked.
void TSchnellfilterAuswahl::AufStatusStellen(int status)
{
    for (TStatusEintrag &s : Stati)
        s.Angehakt = s.Nummer == status;
    LookupsLeeren();
}

// When 0 is already ticked, it returns before touching anything. Otherwise ticks on 2 and 6, for
// example, become ticks on 0 and 1; course, department and the other lookups keep their choice.
bool TSchnellfilterAuswahl::NeuaufnahmeSicherstellen()
{
    for (const TStatusEintrag &s : Stati)
        if (s.Nummer == 0 && s.Angehakt)
            return false;
    for (TStatusEintrag &s : Stati)
        s.Angehakt = s.Nummer == 0 || s.Nummer == 1;
    Klassen.clear();
    Jahrgaenge.clear();
    return true;
}

QString JahrgangsIDsAusAuswahl(const QString &text, const QList<TJahrgangEintrag> &jahrgaenge)
{
    QStringList ids;
    for (int id : schnellfilterJahrgangsIDs(text, jahrgaenge))
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// The result is only right together with ESCAPE '!' in the SQL. For example, "5_a*" becomes
// "5!_a%", where the underscore is literal and the star matches any rest.
QString SchnellfilterLikeMuster(const QString &eingabe)
{
    QString muster;
    muster.reserve(eingabe.size() + 4);
    for (const QChar c : eingabe) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            muster += QLatin1Char('!') + c;
        else if (c == QLatin1Char('*'))
            muster += QLatin1Char('%');
        else
            muster += c;
    }
    return muster;
}

// Works on a copy of the choices, so the caller's selection stays unchanged and the corrected one
// is returned in the result.
TSchnellfilterErgebnis SchnellfilterAnwenden(const TSchnellfilterKontext &kontext,
                                             const TSchnellfilterAuswahl &auswahl,
                                             const QList<TJahrgangEintrag> &jahrgaenge)
{
    TSchnellfilterErgebnis e;
    e.Typ = kontext.Typ;
    e.Auswahl = auswahl;
    // Must run before the switch: it turns ftNoFilter into ftStandard, which then takes the normal
    // building path.
    if (e.Typ == ftNoFilter || e.Typ == ftStandard)
        schnellfilterStandardSetzen(e, kontext.ExterneWieAktive);

    switch (e.Typ) {
    case ftStatistikFehler: {
        // The IDs come from another database: only parsed whole numbers, bound.
        QList<qint32> ids;
        // A list that cannot be read counts as empty, and an empty one gives "1=0", so nobody is
        // listed instead of a part of the students.
        if (!IDListeLesen(kontext.StatistikFehlerIDs, ids))
            ids.clear();
        e.Bedingung = ids.isEmpty()
                          ? QStringLiteral("1=0")
                          : QStringLiteral("Schueler.ID IN (%1)")
                                .arg(IDListePlatzhalter(QStringLiteral("sfFehlerID"), ids, e.Werte));
        e.BedingungText = QStringLiteral("Mit Statistik-Fehlern");
        e.Gesetzt = true;
        break;
    }
    case ftVonAnderenSchulen:
        // The class column is qualified: student and class table both have one.
        e.Bedingung = QStringLiteral(
            "Schueler.Status=0 AND Schueler.Geloescht=:sfGeloescht AND Schueler.LSSchulNr "
            "IS NOT NULL AND Schueler.AktSchuljahr=:sfAktSchuljahr AND Klassen.Klasse IS NULL");
        e.Werte.insert(QStringLiteral("sfGeloescht"), QStringLiteral("-"));
        e.Werte.insert(QStringLiteral("sfAktSchuljahr"), kontext.AktSchuljahr);
        e.BedingungText = QStringLiteral("Zuweisungen von anderen Schulen");
        e.Gesetzt = true;
        break;
    case ftStandard:
    case ftSimple:
        schnellfilterAufbauen(e, kontext, jahrgaenge);
        break;
    // Gesetzt stays false here, which makes SchnellfilterUebernehmen leave the student object
    // alone.
    default:
        // The individual filter keeps its own condition.
        break;
    }
    return e;
}

// Condition and values belong together: the placeholders in one are the keys of the other, so
// neither may be handed over alone.
void SchnellfilterUebernehmen(TSchueler &schueler, const TSchnellfilterErgebnis &ergebnis)
{
    if (!ergebnis.Gesetzt)
        return;
    schueler.Bedingung = ergebnis.Bedingung;
    schueler.BedingungWerte = ergebnis.Werte;
    schueler.setFilterTyp(ergebnis.Typ);
    schueler.setBedingungText(ergebnis.BedingungText);
}

TFilterLampe FilterLampe(TFilterTyp typ)
{
    switch (typ) {
    case ftStandard:
        return TFilterLampe::Gruen;
    case ftSimple:
        return TFilterLampe::Gelb;
    case ftIndivIDual:
    case ftStatistikFehler:
    case ftVonAnderenSchulen:
        return TFilterLampe::Rot;
    default:
        return TFilterLampe::Keine;
    }
}

TFilterAnsicht FilterAnsicht(TFilterAnsichtModus modus, TFilterTyp typ, bool schnellfilterTessil2)
{
    TFilterAnsicht a;
    const bool schnell = typ == ftStandard || typ == ftSimple;
    switch (modus) {
    case TFilterAnsichtModus::Schuelerliste:
        a.Aendern = true;
        a.Schnellfilter1 = schnell && !schnellfilterTessil2;
        a.Schnellfilter2 = schnell && schnellfilterTessil2;
        a.IndividuellerFilter = typ == ftIndivIDual;
        // With a quick filter in this mode SymboleSetzen stays false, so the symbols keep their
        // last state.
        if (typ == ftIndivIDual) {
            a.SymboleSetzen = true;
            a.IndividuellSymbol = true;
        }
        break;
    case TFilterAnsichtModus::IndividuellerFilter:
        a.Aendern = true;
        a.IndividuellerFilter = true;
        a.SymboleSetzen = true;
        a.StandardSymbol = typ == ftStandard;
        a.IndividuellSymbol = typ == ftIndivIDual;
        break;
    case TFilterAnsichtModus::Andere:
        break;
    }
    return a;
}

// The three counted rows appear from two entries on; with none or one there is nothing to choose
// between.
TSchnellfilterZeilen SchnellfilterZeilen(TSchulForm schulform, int anzahlSchulformen, int anzahlAbteilungen,
                                         int anzahlStandorte)
{
    TSchnellfilterZeilen z;
    z.Fachklasse = schulform == sfBK || schulform == sfSB;
    z.Schulgliederung = anzahlSchulformen > 1;
    z.Abteilung = anzahlAbteilungen > 1;
    z.Standort = anzahlStandorte > 1;
    return z;
}

// Borrows a selection object so that the initial ticks follow the same rule as a reset to the
// standard filter.
QList<TStatusEintrag> StatusListeAufbauen(const QList<std::pair<int, QString>> &katalog,
                                          bool externeWieAktive)
{
    TSchnellfilterAuswahl a;
    for (const auto &[nummer, text] : katalog)
        a.Stati << TStatusEintrag{nummer, text, false};
    a.StandardStatiSetzen(externeWieAktive);
    return a.Stati;
}

// The month decides, with other borders for primary forms. Primary: October to January gives the
// section after next with "01", February to September the current one. Others: July to December
// gives the current section, January to June the next one with "05". A stored kind returns at once
// and presets no grade level.
TAufnahmeVorgabe AufnahmeVorgabe(TSchulForm schulform, int monat, TAufnahmeArt gespeichert,
                                 bool jahrgangGespeichert)
{
    TAufnahmeVorgabe v;
    if (gespeichert != aaUnbestimmt) {
        v.Aufnahmeart = gespeichert;
        return v;
    }
    const bool primar = schulform == sfG || schulform == sfV || schulform == sfPS || schulform == sfBA;
    if (primar) {
        // Enrolment for the school year after next is taken from October to January.
        if (monat == 1 || monat >= 10) {
            v.Aufnahmeart = aaUebernaechsterAbschnitt;
            if (!jahrgangGespeichert)
                v.ASDJahrgang = QStringLiteral("01");
        } else {
            v.Aufnahmeart = aaAktuellerAbschnitt;
        }
    } else if (monat >= 7) {
        v.Aufnahmeart = aaAktuellerAbschnitt;
    } else {
        v.Aufnahmeart = aaNaechsterAbschnitt;
        if (!jahrgangGespeichert)
            v.ASDJahrgang = QStringLiteral("05");
    }
    return v;
}

// The early return keeps an empty search from matching a row whose own ASD grade level is empty.
// Otherwise the first row with exactly this text counts.
int JahrgangIDZuASD(const QString &asdJahrgang, const QList<TJahrgangEintrag> &jahrgaenge)
{
    if (asdJahrgang.isEmpty())
        return 0;
    for (const TJahrgangEintrag &j : jahrgaenge)
        if (j.ASDJahrgang == asdJahrgang)
            return j.ID;
    return 0;
}
