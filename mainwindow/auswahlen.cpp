/*
 * Turns a click on a selection action into a filter on the student object. Free functions build a
 * condition with its bound values and text; TAuswahlen writes it into the student object, updates
 * its action states and has the host refresh the display. The states travel back through a
 * callback that AuswahlAktionenVerbinden installs and that applies them to the window's actions.
 * The order of calls matters: register additions with AuswahlHostErgaenzen, fill the host with
 * AuswahlDialogeStandard, construct TAuswahlen, which takes the host by value, and then connect.
 */
#include "mainwindow/auswahlen.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include "core/datamodule/schoolsettings.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/schuelerlisten.h"
#include "students/abschnittwaehlendialog.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"

namespace mainwindow {

namespace {

// The value of Schueler.Geloescht for students outside the recycle bin; PapierkorbBedingung looks
// for "+" instead.
const QString auGeloescht = QStringLiteral("-");

// Binds one numbered placeholder per status and returns them comma-joined: prefix "gsEigen" with
// {2, 6} gives ":gsEigen0,:gsEigen1" and the values gsEigen0=2, gsEigen1=6. An empty list gives an
// empty string, and "in ()" is no valid condition in MariaDB, so callers must rule that out first.
QString auStatusPlatzhalter(const QString &praefix, const QList<int> &stati, QVariantMap &werte)
{
    QStringList namen;
    for (int i = 0; i < stati.size(); ++i) {
        const QString name = praefix + QString::number(i);
        werte.insert(name, stati.at(i));
        namen << QLatin1Char(':') + name;
    }
    return namen.join(QLatin1Char(','));
}

// The selection actions by object name.
const char *const auAktionsNamen[] = {"Act_Auswahl_StandArt",
                                      "Act_Auswahl_VorherigerFilter",
                                      "Act_Auswahl_FilterMarkiert",
                                      "Act_Auswahl_FilterMarkiertAus",
                                      "Act_Auswahl_PAPierkorb",
                                      "Act_Auswahl_FehlFaecher",
                                      "Act_Auswahl_SchuelerGeschwistern",
                                      "Act_Auswahl_SchuelerStatistikFehlern",
                                      "Act_Auswahl_TempListAdd",
                                      "Act_Auswahl_TempListDel",
                                      "Act_Auswahl_TempListeFiltern",
                                      "Act_Auswahl_TempListeLeeren",
                                      "Act_Auswahl_Filter1",
                                      "Act_Auswahl_SchuelerGruppeBearb"};

// An action of the action table whose row names a handler of its own.
bool auTabellenAktion(const QAction *act)
{
    // The row may be absent, so z is tested before its handler. Both the property on the action
    // and a handler in the row are needed; otherwise the action is connected directly.
    const TAktionsZeile *z = AktionsZeile(act->objectName());
    return act->property(TabellenAktionEigenschaft).toBool() && z && z->handler;
}

} // namespace

// Collects into a local list and assigns it at the end, so stati keeps its old content when the
// text is refused. "2, 6," gives {2, 6}, since blanks and empty parts are skipped; "2,x" is
// refused; an empty text succeeds with an empty list.
bool StatusListeLesen(const QString &text, QList<int> &stati)
{
    QList<int> gelesen;
    for (const QString &teil : text.split(QLatin1Char(','))) {
        const QString t = teil.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const int n = t.toInt(&ok);
        // toInt() would read "+2" as 2, so a leading plus sign is refused separately.
        if (!ok || n < 0 || t.startsWith(QLatin1Char('+')))
            return false;
        gelesen << n;
    }
    stati = gelesen;
    return true;
}

// With nothing ticked the result is an empty string, which StatusListeLesen reads back as an empty
// list.
QString SchnellfilterStatusIDs(const QList<TStatusEintrag> &stati)
{
    QStringList ids;
    for (const TStatusEintrag &s : stati)
        if (s.Angehakt)
            ids << QString::number(s.Nummer);
    return ids.join(QLatin1Char(','));
}

TAuswahlBedingung MarkierteBedingung(const QList<qint32> &ids)
{
    TAuswahlBedingung b;
    const QString liste = IDListePlatzhalter(QStringLiteral("mk"), ids, b.Werte);
    // -1 stands in for an empty list: it keeps the IN clause valid and is meant to match no
    // student, so filtering with no marks shows an empty list instead of failing.
    b.Bedingung = QStringLiteral("(Schueler.ID IN (%1))").arg(liste.isEmpty() ? QStringLiteral("-1") : liste);
    b.Text = QStringLiteral("Individuelle Markierung");
    return b;
}

TAuswahlBedingung PapierkorbBedingung()
{
    TAuswahlBedingung b;
    b.Bedingung = QStringLiteral("Schueler.Geloescht=:pkGeloescht");
    b.Werte.insert(QStringLiteral("pkGeloescht"), QStringLiteral("+"));
    b.Text = QStringLiteral("Gelöscht");
    return b;
}

TAuswahlBedingung FehlFaecherBedingung(int abschnittID, const QString &abschnittText)
{
    TAuswahlBedingung b;
    // A student matches when no SchuelerLeistungsdaten row hangs on a term record of that term
    // with WechselNr 0. One who has no such term record at all matches too, because the inner
    // select then finds nothing.
    b.Bedingung = QStringLiteral(
        "Schueler.Status in (2,6) AND Schueler.Geloescht=:ffGeloescht and "
        "Schueler.Schuljahresabschnitts_ID=:ffAbschnitt  AND NOT EXISTS (SELECT L.ID FROM "
        "SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A WHERE A.Schueler_ID=Schueler.ID AND "
        "A.Schuljahresabschnitts_id=:ffAbschnitt2 AND A.WechselNr=0 and L.Abschnitt_ID=A.ID)");
    b.Werte.insert(QStringLiteral("ffGeloescht"), auGeloescht);
    // The term occurs twice in the condition under two placeholder names; both must be bound to
    // the same ID, or the student's term and the searched grades would differ.
    b.Werte.insert(QStringLiteral("ffAbschnitt"), abschnittID);
    b.Werte.insert(QStringLiteral("ffAbschnitt2"), abschnittID);
    b.Text = QStringLiteral("Status=Aktiv, Extern, keine Leistungsdaten in %1").arg(abschnittText);
    return b;
}

// Siblings are found by equal surname, place, street and house number, not by a stored relation.
// SQL equality is not true for NULL, so a student with NULL in one of these columns gets no match.
// Own statuses {2, 6} and sibling statuses {2} bind gsEigen0=2, gsEigen1=6 and gsStatus0=2.
TAuswahlBedingung GeschwisterBedingung(const QList<int> &eigeneStati, const QList<int> &geschwisterStati)
{
    TAuswahlBedingung b;
    const QList<int> eigene = eigeneStati.isEmpty() ? QList<int>{2} : eigeneStati;
    b.Bedingung = QStringLiteral("Schueler.Status in (%1) and Schueler.Geloescht=:gsGeloescht")
                      .arg(auStatusPlatzhalter(QStringLiteral("gsEigen"), eigene, b.Werte));
    b.Werte.insert(QStringLiteral("gsGeloescht"), auGeloescht);
    b.Werte.insert(QStringLiteral("gsGeloescht2"), auGeloescht);
    QString status;
    // The leading blank is needed: this text is put directly behind ":gsGeloescht2", and without
    // the blank the word "and" would become part of the placeholder name.
    if (!geschwisterStati.isEmpty())
        status = QStringLiteral(" and S.Status in (%1)")
                     .arg(auStatusPlatzhalter(QStringLiteral("gsStatus"), geschwisterStati, b.Werte));
    b.Bedingung += QStringLiteral(" and exists (select S.ID from Schueler S where S.ID<>Schueler.ID and "
                                  "S.Geloescht=:gsGeloescht2%1 and S.Name=Schueler.Name and "
                                  "S.Ort_ID=Schueler.Ort_ID and S.Strassenname=Schueler.Strassenname and "
                                  "S.HausNr=Schueler.HausNr)")
                       .arg(status);
    b.Text = QStringLiteral("Schüler mit Geschwistern");
    return b;
}

// Works on a copy of the earlier condition and narrows it with AND, keeping its bound values; only
// the text is replaced. Applied twice, it yields the students who were in the temporary list both
// times.
TAuswahlBedingung TempListeBedingung(const TAuswahlBedingung &bisher, const QList<qint32> &ids)
{
    TAuswahlBedingung b = bisher;
    int n = 1;
    auto belegt = [&b](const QString &praefix) {
        for (auto it = b.Werte.cbegin(); it != b.Werte.cend(); ++it)
            if (it.key().startsWith(praefix))
                return true;
        return false;
    };
    // Looks for a number whose prefix no bound value uses: if a name starting with "tl1_" exists,
    // n becomes 2. The closing underscore keeps "tl1_" from matching names that begin with
    // "tl10_". Reusing a prefix would overwrite values the earlier condition still needs.
    while (belegt(QStringLiteral("tl%1_").arg(n)))
        ++n;
    const QString liste = IDListePlatzhalter(QStringLiteral("tl%1_").arg(n), ids, b.Werte);
    b.Bedingung +=
        QStringLiteral(" AND (Schueler.ID IN (%1))").arg(liste.isEmpty() ? QStringLiteral("-1") : liste);
    b.Text = QStringLiteral("Temporäre Liste");
    return b;
}

// Six flags set whether an action is enabled; StatistikFehler alone sets visibility. The keys must
// equal the object names of the actions.
TLayoutZustand TAuswahlZustand::AlsLayout() const
{
    TLayoutZustand z;
    z[QStringLiteral("Act_Auswahl_FilterMarkiert")].enabled = FilterMarkiert;
    z[QStringLiteral("Act_Auswahl_FilterMarkiertAus")].enabled = FilterMarkiertAus;
    z[QStringLiteral("Act_Auswahl_VorherigerFilter")].enabled = VorherigerFilter;
    z[QStringLiteral("Act_Auswahl_TempListDel")].enabled = TempListDel;
    z[QStringLiteral("Act_Auswahl_TempListeFiltern")].enabled = TempListeFiltern;
    z[QStringLiteral("Act_Auswahl_TempListeLeeren")].enabled = TempListeLeeren;
    z[QStringLiteral("Act_Auswahl_SchuelerStatistikFehlern")].visible = StatistikFehler;
    return z;
}

// The student object and both lists are held by reference and must outlive this object.
TAuswahlen::TAuswahlen(TSchueler &schueler, TMarkierteSchueler &markierte, TMarkierteSchueler &tempListe,
                       TAuswahlHost host)
    : m_schueler(schueler), m_markierte(markierte), m_temp(tempListe), m_host(std::move(host))
{
    // Read from m_host, because host has been moved from. It is worked out just this once, so the
    // statistics entry must be in the host before construction or the action stays hidden.
    m_zustand.StatistikFehler = bool(m_host.PlausiFehlerIDsHolen);
    tempZustand();
}

// A false result makes StandArt and VorherigerFilter return before they touch the filter or the
// action states.
bool TAuswahlen::pruefen()
{
    // no check lent: nothing is pending
    return m_host.ZustandPruefen ? m_host.ZustandPruefen() : true;
}

// The current filter type must be saved before setFilterTyp() replaces it; from ftStandard,
// FilterTypVorher becomes ftStandard. The type is set last, so condition, values and text already
// belong together when setFilterTyp() runs. Without vorherMerken the type saved earlier stays.
void TAuswahlen::setzen(const TAuswahlBedingung &b, bool vorherMerken)
{
    if (vorherMerken)
        m_schueler.FilterTypVorher = m_schueler.FilterTyp();
    m_schueler.Bedingung = b.Bedingung;
    m_schueler.BedingungWerte = b.Werte;
    m_schueler.setBedingungText(b.Text);
    m_schueler.setFilterTyp(ftIndivIDual);
}

// Rebuilds the list first, so that the student page opens on the new selection; an entry the host
// left unset is skipped.
void TAuswahlen::zeigen()
{
    if (m_host.ZeigeSchuelerListe)
        m_host.ZeigeSchuelerListe();
    if (m_host.ZeigeSchuelerSeite)
        m_host.ZeigeSchuelerSeite();
}

// Until AuswahlAktionenVerbinden sets the callback nobody listens, which is why that function
// applies the first state itself.
void TAuswahlen::melden()
{
    if (m_geaendert)
        m_geaendert(m_zustand);
}

// The three temporary-list actions share one condition: at least one student in the list. This
// changes the flags alone; callers follow it with melden().
void TAuswahlen::tempZustand()
{
    const bool voll = m_temp.Anzahl() > 0;
    m_zustand.TempListDel = m_zustand.TempListeFiltern = m_zustand.TempListeLeeren = voll;
}

void TAuswahlen::MarkierungGeaendert()
{
    // While the marked filter is shown (FilterMarkiertAus set) the result is false, whatever the
    // marks are.
    const bool an = m_markierte.Anzahl() > 0 && !m_zustand.FilterMarkiertAus;
    // Reports on a real change only: the first mark enables the action, a second one ends here and
    // spares the window another layout pass.
    if (an == m_zustand.FilterMarkiert)
        return;
    m_zustand.FilterMarkiert = an;
    melden();
}

// Changes the two flags and nothing else; the filter of the student object and the list on screen
// stay as they are.
void TAuswahlen::MarkierungAufgehoben()
{
    m_zustand.FilterMarkiert = false;
    m_zustand.FilterMarkiertAus = false;
    melden();
}

// The tests run from left to right, so the question appears just with the statistics-error filter
// on, and nothing is deleted without a Yes.
void TAuswahlen::ErledigteStatistikFehlerFragen()
{
    if (m_schueler.FilterTyp() == ftStatistikFehler && m_host.Frage &&
        m_host.Frage(
            QStringLiteral("Sollen jetzt die als erledigt markierten Statistik-Fehler gelöscht werden?")) &&
        m_host.ErledigtePlausiFehlerLoeschen)
        m_host.ErledigtePlausiFehlerLoeschen();
}

void TAuswahlen::Act_Auswahl_StandArtExecute()
{
    if (!pruefen())
        return;
    // Must come before setFilterTyp(): once the type is ftStandard, the question would no longer
    // be asked.
    ErledigteStatistikFehlerFragen();
    m_schueler.setFilterTyp(ftStandard);
    if (m_host.ZeigeSchuelerListe)
        m_host.ZeigeSchuelerListe();
    // The category filter is reset only while the quick filter is off; an unset SchnellfilterAktiv
    // counts as off.
    const bool schnell = m_host.SchnellfilterAktiv && m_host.SchnellfilterAktiv();
    if (!schnell && m_host.KategorieFilterZuruecksetzen)
        m_host.KategorieFilterZuruecksetzen();
    if (m_host.SchnellfilterSucheSperren)
        m_host.SchnellfilterSucheSperren();
    m_zustand.VorherigerFilter = false;
    m_zustand.FilterMarkiertAus = false;
    // Set from the marks directly, since students may have been marked while the marked filter
    // kept this flag off.
    m_zustand.FilterMarkiert = m_markierte.Anzahl() > 0;
    melden();
}

void TAuswahlen::Act_Auswahl_VorherigerFilterExecute()
{
    if (!pruefen())
        return;
    // A single earlier type is remembered, so one step back uses it up and the action is disabled.
    m_zustand.VorherigerFilter = false;
    m_zustand.FilterMarkiert = false;
    m_schueler.setFilterTyp(m_schueler.FilterTypVorher);
    melden();
    zeigen();
}

void TAuswahlen::Act_Auswahl_FilterMarkiertExecute()
{
    // The condition is built from the IDs marked now. Marks set later do not alter it until the
    // filter is chosen again.
    setzen(MarkierteBedingung(m_markierte.IDs()), true);
    m_zustand.FilterMarkiert = false;
    m_zustand.FilterMarkiertAus = true;
    m_zustand.VorherigerFilter = true;
    melden();
    zeigen();
}

void TAuswahlen::Act_Auswahl_FilterMarkiertAusExecute()
{
    m_zustand.FilterMarkiertAus = false;
    m_zustand.FilterMarkiert = m_markierte.Anzahl() > 0;
    // Goes back to the type saved when a selection was last set with vorherMerken, which need not
    // be the standard one.
    m_schueler.setFilterTyp(m_schueler.FilterTypVorher);
    melden();
    zeigen();
}

void TAuswahlen::Act_Auswahl_PAPierkorbExecute()
{
    setzen(PapierkorbBedingung(), true);
    zeigen();
}

void TAuswahlen::Act_Auswahl_FehlFaecherExecute()
{
    // Three cases end the action without a change: no dialog lent, dialog cancelled, or an ID of 0
    // or less.
    const std::optional<int> id = m_host.AbschnittWaehlen ? m_host.AbschnittWaehlen() : std::nullopt;
    if (!id || *id <= 0)
        return;
    const QString text = m_host.AbschnittText ? m_host.AbschnittText(*id) : QString();
    // false leaves FilterTypVorher alone, unlike the marked filter and the recycle bin.
    setzen(FehlFaecherBedingung(*id, text), false);
    zeigen();
}

void TAuswahlen::Act_Auswahl_SchuelerGeschwisternExecute()
{
    // No value means cancelled. An empty string is a valid answer: it gives an empty list, and the
    // siblings may then have any status.
    const std::optional<QString> gewaehlt =
        m_host.GeschwisterStatusWaehlen ? m_host.GeschwisterStatusWaehlen() : std::nullopt;
    if (!gewaehlt)
        return;
    QList<int> geschwister, eigene;
    if (!StatusListeLesen(*gewaehlt, geschwister)) {
        if (m_host.Fehler)
            m_host.Fehler(QStringLiteral("Die gewählten Status sind ungültig."));
        return;
    }
    // The student's own statuses come from whichever filter is in use, the ticked items of the
    // quick filter or the category filter. If neither yields one, the list is empty and
    // GeschwisterBedingung falls back to status 2.
    QString eigeneText;
    if (m_host.SchnellfilterAktiv && m_host.SchnellfilterAktiv())
        eigeneText =
            m_host.SchnellfilterStati ? SchnellfilterStatusIDs(m_host.SchnellfilterStati()) : QString();
    else if (m_host.KategorieFilterStatusIDs)
        eigeneText = m_host.KategorieFilterStatusIDs();
    if (!StatusListeLesen(eigeneText, eigene))
        eigene.clear(); // unreadable: the active students, as with none
    setzen(GeschwisterBedingung(eigene, geschwister), false);
    zeigen();
}

void TAuswahlen::Act_Auswahl_SchuelerStatistikFehlernExecute()
{
    if (!m_host.PlausiFehlerIDsHolen)
        return;
    const auto [ids, ignorieren] = m_host.PlausiFehlerIDsHolen();
    // "ERROR" is the module's sign that no full check has been run, which is told apart from a
    // check that found nothing.
    if (ids == QLatin1String("ERROR")) {
        if (m_host.Fehler)
            m_host.Fehler(QStringLiteral("Es wurde noch keine Gesamtprüfung durchgeführt!"));
        return;
    }
    QList<qint32> liste;
    // With no usable ID the filter type stays as it was and an information is shown, extended by
    // PlausiHinweis if that returns a text.
    if (ids.trimmed().isEmpty() || !IDListeLesen(ids, liste) || liste.isEmpty()) {
        m_schueler.StatistikFehlerDatenquelle = nullptr;
        const QString hinweis = m_host.PlausiHinweis ? m_host.PlausiHinweis() : QString();
        if (m_host.Info)
            m_host.Info(QStringLiteral("Keine fehlerhaften Datensätze gefunden") +
                        (hinweis.isEmpty() ? QString() : QStringLiteral("\n\n") + hinweis));
        return;
    }
    // The text is rebuilt from the parsed numbers, so StatistikFehlerIDs holds nothing but numbers
    // and commas. It and the ignored entries are set before the filter type changes.
    QStringList texte;
    for (qint32 id : liste)
        texte << QString::number(id);
    m_schueler.StatistikFehlerIDs = texte.join(QLatin1Char(','));
    m_schueler.StatistikFehlerIgnorieren = ignorieren;
    m_schueler.setFilterTyp(ftStatistikFehler);
    // StatistikFehlerZeigen takes over the whole display; rebuilding the list is the substitute
    // when the host does not lend it.
    if (m_host.StatistikFehlerZeigen)
        m_host.StatistikFehlerZeigen();
    else if (m_host.ZeigeSchuelerListe)
        m_host.ZeigeSchuelerListe();
}

void TAuswahlen::Act_Auswahl_TempListAddExecute(const QList<qint32> &ausgewaehlt, qint32 aktuelleID)
{
    const QList<qint32> ids = ausgewaehlt.isEmpty() ? QList<qint32>{aktuelleID} : ausgewaehlt;
    for (qint32 id : ids)
        m_temp.Hinzufuegen(id);
    // The first student added enables the three temporary-list actions. The filter is untouched,
    // so the grid is redrawn rather than reloaded.
    tempZustand();
    melden();
    if (m_host.GridNeuZeichnen)
        m_host.GridNeuZeichnen();
}

void TAuswahlen::Act_Auswahl_TempListDelExecute(const QList<qint32> &ausgewaehlt, qint32 aktuelleID)
{
    const QList<qint32> ids = ausgewaehlt.isEmpty() ? QList<qint32>{aktuelleID} : ausgewaehlt;
    for (qint32 id : ids)
        m_temp.Loeschen(id);
    // Removing the last student disables the three actions again. A filter already built from the
    // list keeps the IDs it was built with.
    tempZustand();
    melden();
    if (m_host.GridNeuZeichnen)
        m_host.GridNeuZeichnen();
}

void TAuswahlen::Act_Auswahl_TempListeFilternExecute()
{
    // Copied first, because setzen() overwrites the very fields it is read from. With the recycle
    // bin shown, the result is "Schueler.Geloescht=:pkGeloescht AND (Schueler.ID IN (...))".
    const TAuswahlBedingung bisher{m_schueler.Bedingung, m_schueler.BedingungWerte,
                                   m_schueler.BedingungText()};
    setzen(TempListeBedingung(bisher, m_temp.IDs()), false);
    zeigen();
}

void TAuswahlen::Act_Auswahl_TempListeLeerenExecute()
{
    // Empties the list but not the filter: a selection narrowed by it stays on screen until
    // another one is chosen.
    m_temp.Leeren();
    tempZustand();
    melden();
    if (m_host.GridNeuZeichnen)
        m_host.GridNeuZeichnen();
}

void TAuswahlen::Act_Auswahl_Filter1Execute()
{
    if (m_host.ModusSetzen)
        m_host.ModusSetzen(MODE_FILTER_1);
}

TAuswahlBedingung SchuelerGruppeBedingung(qint64 listeID, const QString &name)
{
    TAuswahlBedingung b;
    // The members are looked up by the query itself, so a change to the saved list shows at the
    // next load, whereas MarkierteBedingung fixes the IDs when it is built.
    b.Bedingung = QStringLiteral(
        "Schueler.ID IN (SELECT Schueler_ID FROM SchuelerListe_Inhalt WHERE Liste_ID=:SchuelerListe_ID)");
    b.Werte = {{QStringLiteral("SchuelerListe_ID"), listeID}};
    b.Text = name;
    return b;
}

void TAuswahlen::Act_Auswahl_SchuelerGruppeAuswaehlenExecute(qint64 listeID, const QString &name)
{
    if (listeID <= 0)
        return;
    setzen(SchuelerGruppeBedingung(listeID, name), true);
    // The settings carry the name of the chosen list; an ID of 0 or less has returned before this,
    // so the earlier name then stays.
    SchoolSettings().SchuelerListe = name;
    zeigen();
}

void TAuswahlen::Act_Auswahl_SchuelerGruppeBearbExecute()
{
    if (m_host.ModusSetzen)
        m_host.ModusSetzen(MODE_SCHUELERGROUPS_EDIT);
}

// The handlers keep the plain pointer a, so the TAuswahlen object must live as long as they can
// still be run.
int AuswahlAktionenVerbinden(QWidget *wurzel, TAuswahlen *a, std::function<QList<qint32>()> ausgewaehlt,
                             std::function<qint32()> aktuell)
{
    if (!wurzel || !a)
        return 0;
    // Both wrappers ask for the selection when the action runs, not while connecting; an unset
    // function gives no rows, or ID 0.
    auto ids = [ausgewaehlt] { return ausgewaehlt ? ausgewaehlt() : QList<qint32>{}; };
    auto id = [aktuell] { return aktuell ? aktuell() : qint32(0); };
    const std::pair<const char *, std::function<void()>> aktionen[] = {
        {"Act_Auswahl_StandArt", [a] { a->Act_Auswahl_StandArtExecute(); }},
        {"Act_Auswahl_VorherigerFilter", [a] { a->Act_Auswahl_VorherigerFilterExecute(); }},
        {"Act_Auswahl_FilterMarkiert", [a] { a->Act_Auswahl_FilterMarkiertExecute(); }},
        {"Act_Auswahl_FilterMarkiertAus", [a] { a->Act_Auswahl_FilterMarkiertAusExecute(); }},
        {"Act_Auswahl_PAPierkorb", [a] { a->Act_Auswahl_PAPierkorbExecute(); }},
        {"Act_Auswahl_FehlFaecher", [a] { a->Act_Auswahl_FehlFaecherExecute(); }},
        {"Act_Auswahl_SchuelerGeschwistern", [a] { a->Act_Auswahl_SchuelerGeschwisternExecute(); }},
        {"Act_Auswahl_SchuelerStatistikFehlern", [a] { a->Act_Auswahl_SchuelerStatistikFehlernExecute(); }},
        {"Act_Auswahl_TempListAdd", [a, ids, id] { a->Act_Auswahl_TempListAddExecute(ids(), id()); }},
        {"Act_Auswahl_TempListDel", [a, ids, id] { a->Act_Auswahl_TempListDelExecute(ids(), id()); }},
        {"Act_Auswahl_TempListeFiltern", [a] { a->Act_Auswahl_TempListeFilternExecute(); }},
        {"Act_Auswahl_TempListeLeeren", [a] { a->Act_Auswahl_TempListeLeerenExecute(); }},
        {"Act_Auswahl_Filter1", [a] { a->Act_Auswahl_Filter1Execute(); }},
        {"Act_Auswahl_SchuelerGruppeBearb", [a] { a->Act_Auswahl_SchuelerGruppeBearbExecute(); }},
        {"Act_Auswahl_SchuelerGruppeAuswaehlen",
         [a] {
             // The list object is fetched at the click and may be null, in which case nothing
             // happens.
             if (masterdata::TSchuelerListe *liste = masterdata::SchuelerListeObjekt()) {
                 const int id = liste->Ausgewaehlt();
                 a->Act_Auswahl_SchuelerGruppeAuswaehlenExecute(id, liste->Bezeichnung());
             }
         }},
    };
    int n = 0;
    for (const auto &[name, tun] : aktionen) {
        QAction *act = wurzel->findChild<QAction *>(QString::fromLatin1(name));
        if (!act)
            continue;
        if (auTabellenAktion(act)) {
            // the table runs it (rights, registration) and shows it once its handler is there
            if (qstrcmp(name, "Act_Auswahl_SchuelerStatistikFehlern") == 0 && !a->Zustand().StatistikFehler)
                continue;
            AktionsHandlerRegistrieren(QString::fromLatin1(name), [tun](QAction *) { tun(); });
        } else {
            // act is also the context object, so this connection ends together with the action.
            QObject::connect(act, &QAction::triggered, act, [tun] { tun(); });
        }
        ++n;
    }
    // The callback stays in a after the window is gone; the QPointer then turns null and the
    // layout call is skipped. A second call of this function replaces the callback, so the states
    // follow the window connected last.
    QPointer<QWidget> w(wurzel);
    a->setZustandGeaendert([w](const TAuswahlZustand &z) {
        if (w)
            LayoutAnwenden(w, z.AlsLayout());
    });
    // Applies the state reached so far, since the constructor set flags that were never reported.
    LayoutAnwenden(wurzel, a->Zustand().AlsLayout());
    return n;
}

// Directly connected actions need nothing here. The actions must still exist below wurzel, because
// a handler is taken back only if its action is found.
void AuswahlAktionenTrennen(QWidget *wurzel)
{
    if (!wurzel)
        return;
    for (const char *name : auAktionsNamen)
        if (QAction *act = wurzel->findChild<QAction *>(QString::fromLatin1(name));
            act && auTabellenAktion(act))
            AktionsHandlerAbmelden(QString::fromLatin1(name));
}

namespace {
// The function-local static is created on first use, so additions can be registered even during
// static initialisation of other files, in whatever order that runs.
std::vector<std::function<void(TAuswahlHost &)>> &auErgaenzungen()
{
    static std::vector<std::function<void(TAuswahlHost &)>> e;
    return e;
}
} // namespace

// Reaches only hosts that pass through AuswahlDialogeStandard afterwards; those filled earlier are
// not updated.
void AuswahlHostErgaenzen(std::function<void(TAuswahlHost &host)> ergaenzung)
{
    auErgaenzungen().push_back(std::move(ergaenzung));
}

void AuswahlDialogeStandard(TAuswahlHost &host)
{
    // The additions run first, in the order of registration, and the defaults below fill just what
    // is still unset. An addition therefore takes precedence over a default.
    for (const auto &e : auErgaenzungen())
        e(host);
    if (!host.AbschnittWaehlen)
        host.AbschnittWaehlen = []() -> std::optional<int> {
            TFrm_AbschnittWaehlen dlg;
            if (ui::execModal(&dlg) != QDialog::Accepted)
                return std::nullopt;
            return dlg.SJA_ID();
        };
    if (!host.AbschnittText)
        host.AbschnittText = [](int id) {
            return EigeneSchuleObj ? EigeneSchuleObj->SchuljahrAbschnittText(id) : QString();
        };
    if (!host.GeschwisterStatusWaehlen)
        host.GeschwisterStatusWaehlen = []() -> std::optional<QString> {
            // The dialog writes into this local map through the pointer, which is valid only until
            // this function returns.
            QVariantMap ergebnis;
            QVariantMap args;
            args.insert(QStringLiteral("Ergebnis"), QVariant::fromValue(&ergebnis));
            if (!StartDialogAufrufen(QString::fromLatin1(DlgGeschwisterStatus), args))
                return std::nullopt;
            // If the dialog was accepted without filling the entry, this is an empty string, which
            // the sibling action reads as any status.
            return ergebnis.value(QStringLiteral("GeschwisterStatus")).toString();
        };
}

// The map is passed because registered dialogs expect one, but it is not read: the accepted dialog
// has set the filter itself, so just the page remains to be shown.
bool FilterFehlendeEintraege(const std::function<void()> &zeigeSchuelerSeite)
{
    QVariantMap ergebnis;
    QVariantMap args;
    args.insert(QStringLiteral("Ergebnis"), QVariant::fromValue(&ergebnis));
    if (!StartDialogAufrufen(QString::fromLatin1(DlgFilterFehlendeEintraege), args))
        return false;
    if (zeigeSchuelerSeite)
        zeigeSchuelerSeite();
    return true;
}

} // namespace mainwindow
