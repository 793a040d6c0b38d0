/*
 * Runs the student list: opens its query, loads the details of the current student and carries the
 * save of a student row. Lese_Daten binds the dataset events and lets AbfrageErzeugen join
 * condition and sort; WeitereDatenZeigen loads the visible details through DetailsLaden. A save
 * runs from ListeBeforePost, which asks its questions, opens the transaction and writes the side
 * statements, to ListeAfterPost, which adds dependent rows and commits. m_transaktion,
 * m_neuerSatz, m_alterStatus and m_wurdeVolljaehrig carry state between the two, and
 * speichernZuruecknehmen clears up after success, failure and cancel.
 */
#include "students/schueler.h"

#include <QDebug>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVariant>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/datamodule/studentlist.h"
#include "core/datamodule/wechselarbeit.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/db/sqlupdins.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerabifaecher.h"
#include "students/schuelerabitur.h"
#include "students/schuelerfhr.h"
#include "students/schuelerhost.h"
#include "students/schuelerobjekte.h"
#include "students/schuelertelefon.h"

// DoAfterOpen compares itself with this pointer: only the object it names writes its condition to
// the status bar, or whichever object opens while it is still null.
TSchueler *AktSchueler = nullptr;

namespace {
// Set anew by each Lese_Daten, also when the list itself is read with another condition.
QString g_standardBeschreibung;
}

const QString &SchuelerStandardBeschreibung()
{
    return g_standardBeschreibung;
}

void SchuelerStandardBeschreibungLoeschen()
{
    g_standardBeschreibung.clear();
}

namespace {

// The same tests as IstG8Pruefungsordnung in students/pruefungsregeln.cpp; a change in one place
// has to be made in the other too, or AbiturArt and the rules disagree.
bool istG8(const QString &po)
{
    return po.contains(QLatin1String("/G8"), Qt::CaseInsensitive) ||
           po.compare(QLatin1String("APO-BK-11/D-BAB"), Qt::CaseInsensitive) == 0 ||
           po.compare(QLatin1String("APO-BK-15/D-BAB"), Qt::CaseInsensitive) == 0 ||
           po.contains(QLatin1String("WBK10"), Qt::CaseInsensitive);
}

bool istG9(const QString &po)
{
    return po.contains(QLatin1String("/G9"), Qt::CaseInsensitive) || po == QLatin1String("APO-GOSt(C)10");
}

QString jahrgangSekStufe(const QVariant &jahrgangId, bool &gefunden)
{
    // gefunden separates a grade the catalogue does not know from a known grade whose SekStufe is
    // empty; both would otherwise come back as an empty text.
    gefunden = false;
    if (!JahrgangObj || !JahrgangObj->Datenquelle() || jahrgangId.isNull())
        return {};
    const QVariant v =
        JahrgangObj->Datenquelle()->lookup(QStringLiteral("ID"), jahrgangId, QStringLiteral("SekStufe"));
    gefunden = v.isValid();
    return v.toString();
}

} // namespace

QDate VolljaehrigkeitsGrenze(const QDate &heute)
{
    // The latest date of birth that counts as of age: on 15 March 2025 it is 15 March 2007. A leap
    // year minus 18 is never a leap year, so 29 February would give an invalid date; 28 February
    // is taken instead.
    int tag = heute.day();
    if (heute.month() == 2 && tag == 29)
        tag = 28;
    return QDate(heute.year() - 18, heute.month(), tag);
}

TSchueler::TSchueler(db::Query *query) : TGrundObjekt(query)
{
    // Condition and text are set as a pair from the same setting, so the status bar describes what
    // the first read will select.
    m_bedingungText = StandardBedingungText();
    Bedingung = StandardBedingung();
    // The photo query shares the list's connection; without a query it is made with a null
    // connection.
    m_qryFoto = std::make_unique<db::Query>(query ? query->connection() : nullptr);
    m_qryFoto->setSql(
        QStringLiteral("select Schueler_ID, FotoBase64 from SchuelerFotos where Schueler_ID=:ID"));
}

TSchueler::~TSchueler()
{
    // The side windows and an open transaction go first, while the query and its connection are
    // still there.
    SeitenfensterFreigeben();
    m_transaktion.reset();
    // The base unbinds its own post-error handler; ours goes first.
    if (db::Query *q = Datenquelle(); q && q->onPostError.target<PostFehler>())
        q->onPostError = m_basisPostFehler;
}

void TSchueler::DoAfterOpen()
{
    TGrundObjekt::DoAfterOpen();
    // The status bar tells the condition of the main window's list; a helper object of a run
    // (the hard delete's, for one) opens a list of its own.
    if (!AktSchueler || AktSchueler == this)
        SchuelerHost().panelText(2, QStringLiteral("Bedingung: ") + m_bedingungText);
}

bool TSchueler::ZustandPruefen()
{
    // Automatic runs are never held up by questions. Canceled lets a single check pass and is used
    // up by it, so the next check looks at the objects again.
    if (Automatic || Canceled) {
        Canceled = false;
        return true;
    }
    // The order counts: each dependent object is asked before the student's own row, the grades
    // before their section, and the first refusal ends the check. Objects that were never created
    // are null and are skipped.
    const QList<TGrundObjekt *> objekte{Leistungen,
                                        LernAbschnitt,
                                        ErzieherAdresse,
                                        TelefonNr,
                                        BKAbschluss,
                                        BKFaecher,
                                        ZP10,
                                        FHR,
                                        FHRFaecher,
                                        Abitur,
                                        AbiFaecher,
                                        ABGaenge,
                                        Sprachenfolge,
                                        SprachpruefungenHSU,
                                        SprachpruefungenFSP,
                                        Merkmale,
                                        AllgemeinAdresse,
                                        Vermerk};
    for (TGrundObjekt *o : objekte)
        if (o && !o->ZustandPruefen())
            return false;
    return TGrundObjekt::ZustandPruefen();
}

QString TSchueler::rowText(const QString &field) const
{
    db::Query *q = Datenquelle();
    // A closed list or an unknown column gives an empty text, so callers can compare the result
    // without testing the query first.
    if (!q || !q->isActive())
        return {};
    db::Field *f = q->findField(field);
    return f ? f->value().toString() : QString();
}

QString TSchueler::SekStufe() const
{
    const QString sek = rowText(QStringLiteral("SekStufe"));
    // The row's own level wins when it is filled or when JGChronologisch is "+", even if it is
    // empty then. Otherwise the level comes from the grade catalogue. Longer values that begin
    // with "SII" are cut to "SII"; SekStufeDetail keeps the first five characters.
    if (rowText(QStringLiteral("JGChronologisch")) == QLatin1String("+") || !sek.isEmpty())
        return sek.startsWith(QLatin1String("SII")) ? QStringLiteral("SII") : sek;
    bool gefunden = false;
    db::Field *jgId = Datenquelle() ? Datenquelle()->findField(QStringLiteral("Jahrgang_ID")) : nullptr;
    const QString jg = jahrgangSekStufe(jgId ? jgId->value() : QVariant(), gefunden);
    // An unknown grade counts as "SI", while a known grade with an empty level gives an empty text
    // further down.
    if (!gefunden)
        return QStringLiteral("SI");
    return jg.startsWith(QLatin1String("SII")) ? QStringLiteral("SII") : jg;
}

QString TSchueler::SekStufeDetail() const
{
    const QString sek = rowText(QStringLiteral("SekStufe"));
    // The same choice between row and catalogue as in SekStufe; keep both conditions alike, or the
    // short and the detailed level could come from different sources.
    if (rowText(QStringLiteral("JGChronologisch")) == QLatin1String("+") || !sek.isEmpty())
        return sek.left(5);
    bool gefunden = false;
    db::Field *jgId = Datenquelle() ? Datenquelle()->findField(QStringLiteral("Jahrgang_ID")) : nullptr;
    const QString jg = jahrgangSekStufe(jgId ? jgId->value() : QVariant(), gefunden);
    return gefunden ? jg.left(5) : QStringLiteral("SI");
}

TAbiturArt TSchueler::AbiturArt() const
{
    // G8 is tested first, so a regulation that matches both groups counts as G8. Anything else, an
    // empty regulation included, is aaAlt.
    const QString po = rowText(QStringLiteral("PruefOrdnung"));
    if (istG8(po))
        return aaG8;
    if (istG9(po))
        return aaG9;
    return aaAlt;
}

int TSchueler::WiederholStatus() const
{
    return rowText(QStringLiteral("Wiederholung")) == QLatin1String("+") ? 2 : 0;
}

bool TSchueler::Gesperrt() const
{
    return rowText(QStringLiteral("Gesperrt")) == QLatin1String("+");
}

QString TSchueler::StandardBedingung() const
{
    // StandardBedingungText reads the same setting; the two have to change together, or the status
    // bar names a filter the list does not use.
    return TessilSettings && TessilSettings->FExterneWieAktive
               ? QStringLiteral("Schueler.Status in (2,6) AND Schueler.Geloescht='-'")
               : QStringLiteral("Schueler.Status=2 AND Schueler.Geloescht='-'");
}

QString TSchueler::StandardBedingungText() const
{
    return TessilSettings && TessilSettings->FExterneWieAktive ? QStringLiteral("Aktiv oder extern")
                                                               : QStringLiteral("Aktiv");
}

void TSchueler::setBedingungText(const QString &text)
{
    m_bedingungText = text;
    SchuelerHost().panelText(2, QStringLiteral("Bedingung: ") + text);
}

void TSchueler::setFilterTyp(TFilterTyp typ)
{
    // The filter kind is stored before the host is told, and each kind other than the individual
    // filter switches the host's filter mark off.
    m_filterTyp = typ;
    if (typ != ftIndivIDual)
        SchuelerHost().filterMarkiertAus();
}

bool TSchueler::Loeschen(bool listeNeuLaden)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    const QVariant id = q->fieldByName(QStringLiteral("ID"))->value();
    // Opened before the edit so that ListeBeforePost finds a running transaction and starts none
    // of its own. The marks on the row and the removal from the saved lists are then committed
    // together.
    db::Transaction tx(*q->connection());
    if (!q->edit()) {
        q->cancel();
        return false;
    }
    // The row is marked, not removed: the standard condition asks for Geloescht='-', so the
    // student leaves the standard list at the next read.
    q->fieldByName(QStringLiteral("Geloescht"))->setValue(QStringLiteral("+"));
    q->fieldByName(QStringLiteral("Gesperrt"))->setValue(QStringLiteral("+"));
    if (!q->post()) {
        q->cancel();
        return false;
    }
    // A failed statement or commit returns before the list is read again, and the transaction ends
    // without a commit.
    if (!execute(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Schueler_ID=:id"), {id}) ||
        !tx.commit())
        return false;
    // Group runs work without a new read of the list for each student; the caller can also decline
    // it.
    if (listeNeuLaden && !Automatic) {
        q->close();
        q->open();
    }
    return true;
}

// ---------------------------------------------------------------- reading the list

namespace {

const char *const kStandardSortierung = "Klassen.Klasse, Schueler.Name, Schueler.Vorname";
// Written as SchuelerSortierungUmschreiben returns it, without blanks, so the next AbfrageErzeugen
// finds no difference and does not save the sort again.
const char *const kStandardGespeichert = "Klassen.Klasse,Schueler.Name,Schueler.Vorname";
const char *const kStandardSortierText = "Klasse, Name, Vorname";
// Has to match the text in SchuelerListeBasisSQL apart from case, because AbfrageErzeugen searches
// for it there and cuts it out of the simple statement.
const char *const kGeburtstagsSpalten =
    ",MONTH(Schueler.Geburtsdatum) as Geburtsmonat,DAY(Schueler.Geburtsdatum) as Geburtstag";

void sortierungSpeichern(const QString &felder, const QString &text)
{
    // The sort is kept in the school settings, in the user settings and through the save callback;
    // all three are updated here together. A null text leaves the description as it was, whereas
    // an empty but non-null text would replace it.
    TSchoolSettings &s = SchoolSettings();
    s.SchuelerSortierFelder = felder;
    if (!text.isNull())
        s.SchuelerSortierText = text;
    if (TessilSettings) {
        TessilSettings->FSchuelerSortierung.SortierFelder = felder;
        if (!text.isNull())
            TessilSettings->FSchuelerSortierung.SortierText = text;
    }
    if (s.SchuelerSortierungSpeichern)
        s.SchuelerSortierungSpeichern(s.SchuelerSortierFelder, s.SchuelerSortierText);
}

} // namespace

QString SchuelerSortierungUmschreiben(const QString &gespeichert)
{
    // Brings old field names into the form the statement needs. "Name, Klasse, Geburtstag desc"
    // becomes "Schueler.Name,Klassen.Klasse,Day(Schueler.Geburtsdatum) desc". A text already
    // rewritten comes out unchanged, so it can run at each read.
    static const QRegularExpression geburtstag(QStringLiteral(R"(Schueler\.Geburtstag\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression geburtsmonat(QStringLiteral(R"(Schueler\.Geburtsmonat\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression klasse(QStringLiteral(R"(^Schueler\.Klasse\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList aus;
    for (const QString &roh : gespeichert.split(QLatin1Char(','))) {
        QString e = roh.trimmed();
        if (e.isEmpty())
            continue;
        // A name without a dot belongs to the student table. This has to come before the
        // replacements below, which look for "Schueler." in front of the name.
        if (!e.startsWith(QLatin1String("Klassen."), Qt::CaseInsensitive) && !e.contains(QLatin1Char('.')))
            e.prepend(QStringLiteral("Schueler."));
        // The class name lives in the table Klassen, so a stored "Schueler.Klasse" is moved there.
        // The pattern holds only at the start of the entry.
        e.replace(klasse, QStringLiteral("Klassen.Klasse"));
        // The direction the sort-field dialog writes behind the name stays behind the expression.
        if (const auto m = geburtstag.match(e); m.hasMatch())
            e = QStringLiteral("Day(Schueler.Geburtsdatum)") + e.mid(m.capturedEnd());
        else if (const auto m2 = geburtsmonat.match(e); m2.hasMatch())
            e = QStringLiteral("Month(Schueler.Geburtsdatum)") + e.mid(m2.capturedEnd());
        aus << e;
    }
    return aus.join(QLatin1Char(','));
}

void TSchueler::PostFehler::operator()(db::Dataset &d, const db::DbError &error, db::DataAction &action) const
{
    // The base's handler goes first because it may set action to Retry; only then is it known
    // whether the save ends here.
    if (schueler->m_basisPostFehler)
        schueler->m_basisPostFehler(d, error, action);
    if (action != db::DataAction::Retry)
        schueler->speichernZuruecknehmen();
}

void TSchueler::bindListHandlers()
{
    using db::Dataset;
    bindEvent(&Dataset::onNewRecord, &TSchueler::ListeNewRecord);
    bindEvent(&Dataset::beforeScroll, &TSchueler::ListeBeforeScroll);
    bindEvent(&Dataset::beforePost, &TSchueler::ListeBeforePost);
    bindEvent(&Dataset::afterPost, &TSchueler::ListeAfterPost);
    bindEvent(&Dataset::beforeEdit, &TSchueler::ListeBeforeEdit);
    bindEvent(&Dataset::beforeDelete, &TSchueler::ListeBeforeDelete);
    bindEvent(&Dataset::beforeCancel, &TSchueler::ListeBeforeCancel);
    bindEvent(&Dataset::afterCancel, &TSchueler::ListeAfterCancel);
    bindEvent(&Dataset::beforeClose, &TSchueler::ListeBeforeClose);
    // A refused student row ends the save's transaction (a retry keeps it).
    db::Query *q = Datenquelle();
    // Once the base's handler is remembered it is not replaced. Each Lese_Daten comes through
    // here, and by then onPostError already holds PostFehler, which would otherwise end up calling
    // itself.
    if (!m_basisPostFehler)
        m_basisPostFehler = q->onPostError;
    q->onPostError = PostFehler{this};
}

int TSchueler::Lese_Daten()
{
    g_standardBeschreibung = StandardBedingungText();
    // Condition, bound values and text describe one filter and are therefore reset together;
    // values left over would no longer fit the statement.
    if (Bedingung.trimmed().isEmpty()) {
        Bedingung = StandardBedingung();
        BedingungWerte.clear();
        m_bedingungText = StandardBedingungText();
    }
    db::Query *q = Datenquelle();
    if (!q)
        return -1;
    // The handlers and the new statement are set on a closed query. From here on -1 means the list
    // could not be read, while 0 is a list without students.
    q->close();
    bindListHandlers();
    QString fehler;
    if (!AbfrageErzeugen(&fehler)) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        q->close();
        return -1;
    }
    return q->recordCount();
}

bool TSchueler::oeffnen(const QString &sql, const QVariantMap &werte, QString *error)
{
    db::Query *q = Datenquelle();
    QString text = sql;
    // The statement is adapted only on the program's main connection; a list on another one runs
    // it as passed in.
    if (dmProvider && q->connection() == &dmProvider->conTessil)
        text = dmProvider->AbfrageAnProvIDerAnpassen(text, QStringLiteral("Schueler"), q);
    q->setSql(text);
    // Parameters of the previous statement must not stay beside the new ones, whose names depend
    // on the condition.
    q->clearParams();
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        q->setParam(it.key(), it.value());
    // Kept next to the statement text, so that the statement can be run again later with the
    // values it was opened with.
    m_abfrageWerte = werte;
    const bool offen = q->open();
    // as it ran (opening adapts the text to the database)
    m_myCommandText = q->sql();
    if (offen)
        return true;
    if (error)
        *error = q->lastError();
    return false;
}

bool TSchueler::AbfrageErzeugen(QString *fehlerText)
{
    db::Query *q = Datenquelle();
    if (q->isActive())
        q->close();
    QString bedingung = Bedingung.trimmed();
    if (!bedingung.isEmpty() && !bedingung.startsWith(QLatin1Char('(')) &&
        !bedingung.endsWith(QLatin1Char(')')))
        bedingung = QLatin1Char('(') + bedingung + QLatin1Char(')');
    const QString basis = SchuelerListeBasisSQL();
    QString einfachBasis = basis;
    // The simple statement leaves out the birthday columns. If their text is not found in the base
    // statement, it stays as it is.
    if (const int pos = einfachBasis.indexOf(QLatin1String(kGeburtstagsSpalten), 0, Qt::CaseInsensitive);
        pos >= 0)
        einfachBasis.remove(pos, int(qstrlen(kGeburtstagsSpalten)));
    QString einfach = einfachBasis;
    QString sql = basis;
    if (!bedingung.isEmpty()) {
        sql += QStringLiteral(" AND ") + bedingung;
        einfach += QStringLiteral(" AND ") + bedingung;
    }

    // The stored sort as the list writes it; only known sort expressions reach the statement.
    QString gespeichert = SchoolSettings().SchuelerSortierFelder;
    if (gespeichert.trimmed().isEmpty()) {
        gespeichert = QString::fromLatin1(kStandardSortierung);
    } else {
        gespeichert = SchuelerSortierungUmschreiben(gespeichert);
    }
    QString orderBy;
    // Two forms from here on: gespeichert is what gets saved and goes into the simple text,
    // orderBy as filled by the check goes into the statement that runs. Without a connection the
    // sort counts as refused, and the standard list is tried.
    bool sortierungOk = q->connection() && SchuelerSortierungPruefen(gespeichert, *q->connection(), orderBy);
    if (sortierungOk) {
        // Saves a sort once it has been rewritten and accepted. The null QString leaves the
        // description shown to the user untouched.
        if (gespeichert != SchoolSettings().SchuelerSortierFelder)
            sortierungSpeichern(gespeichert, QString());
    }

    QString fehler;
    bool offen = false;
    if (sortierungOk) {
        // Set before opening, so it describes the attempt; the fallback below replaces it when the
        // attempt fails.
        m_abfrageTextEinFach = einfach + QStringLiteral(" ORDER BY ") + gespeichert;
        offen = oeffnen(sql + QStringLiteral(" ORDER BY ") + orderBy, BedingungWerte, &fehler);
    } else {
        fehler = QStringLiteral("Die gespeicherte Sortierung \"%1\" ist ungültig.").arg(gespeichert);
    }
    if (!offen) {
        qWarning().noquote() << "Schülerliste:" << fehler;
        // The database's own text says what failed, in its language; the office needs to know
        // which filter it was and what the list shows instead.
        if (sortierungOk)
            fehler = QStringLiteral("Die Schülerliste konnte mit der Bedingung \"%1\" nicht gelesen werden. "
                                    "Es werden die aktiven Schüler gezeigt.\n\n%2")
                         .arg(m_bedingungText, fehler);
        // Two causes lead here, a refused sort and a statement that would not open; the message
        // mentions the condition only in the second case.
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        const QString standard =
            QStringLiteral(" AND Schueler.Status=2 AND Schueler.Geloescht=:Geloescht ORDER BY ") +
            QString::fromLatin1(kStandardSortierung);
        const QVariantMap werte{{QStringLiteral("Geloescht"), QStringLiteral("-")}};
        // Condition, values, text, filter kind and stored sort all go back to the standard, so the
        // next read does not run into the same failure.
        Bedingung = StandardBedingung();
        BedingungWerte.clear();
        m_bedingungText = StandardBedingungText();
        // The list shows the standard students now; its lamp and quick filter follow the kind.
        if (m_filterTyp != ftStandard)
            setFilterTyp(ftStandard);
        sortierungSpeichern(QString::fromLatin1(kStandardGespeichert),
                            QString::fromLatin1(kStandardSortierText));
        m_abfrageTextEinFach = einfachBasis + standard;
        // If the standard list fails as well, the error goes to the caller; Lese_Daten shows it
        // and returns -1.
        if (!oeffnen(basis + standard, werte, &fehler)) {
            if (fehlerText)
                *fehlerText = fehler;
            return false;
        }
    }

    // Collects the IDs in the order of the list. With the controls disabled, WeitereDatenZeigen
    // would skip DetailsLaden during this walk, which otherwise would read the details row by row.
    q->disableControls();
    ID_Liste.Clear();
    for (bool ok = q->first(); ok && !q->eof(); ok = q->next())
        ID_Liste.Add(q->fieldByName(QStringLiteral("ID"))->asInteger());
    q->first();
    q->enableControls();

    SchuelerHost().gruppenAktionVorbereiten();
    if (SchuelerHost().infoLeisteSichtbar()) {
        const QString text = SchoolSettings().SchuelerSortierText;
        const int art = TessilSettings ? TessilSettings->FSchuelerSortierung.SortierArt : 0;
        SchuelerHost().panelText(1, QStringLiteral("Sortierung: ") +
                                        (art == 1 ? text + QStringLiteral(" (abst.), ") +
                                                        text.mid(text.indexOf(QLatin1Char(',')) + 1).trimmed()
                                                  : text));
        SchuelerHost().panelText(2, QStringLiteral("Bedingung: ") + m_bedingungText);
    }
    return true;
}

void TSchueler::WeitereDatenZeigen(qint64 id)
{
    // Without an ID nothing is touched, and ID keeps its last value.
    if (id == 0)
        return;
    ID = id;
    // Another student is shown, so ExistiertSchon may ask about the same name once more.
    m_namePruefungGelaufen = false;
    SchuelerHost().seitenfensterAktualisieren(id);
    SeitenfensterNachziehen();
    db::Query *q = Datenquelle();
    // While a walk over the list has the controls disabled, the details are left out; they belong
    // to the row on which the walk ends.
    if (q && !q->controlsDisabled())
        DetailsLaden();
    if (m_filterTyp == ftStatistikFehler) {
        db::Query *f = StatistikFehlerDatenquelle;
        if (!f)
            return;
        // The statement depends on the ignore list, so it is built and opened anew for each
        // student shown.
        f->close();
        // The ignore list is parsed into codes and bound, never pasted into the text.
        QStringList marken;
        QVariantMap werte;
        int n = 0;
        for (const QString &teil : StatistikFehlerIgnorieren.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Quotes around a code are dropped because the codes are bound: "'A1', B2" gives :IGN0
            // and :IGN1 with the values A1 and B2. Parts left empty take no number.
            const QString code = teil.trimmed().remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            if (code.isEmpty())
                continue;
            const QString name = QStringLiteral("IGN%1").arg(n++);
            marken << QLatin1Char(':') + name;
            werte.insert(name, code);
        }
        // The statistics file is SQLite: its row id lets a tick reach its own row.
        const bool sqlite = f->connection() && f->connection()->kind() == db::DriverKind::SQLite;
        QString sql = QStringLiteral("select %1* from VW_PLAUSIFEHLER WHERE SCHUL_NR=:SNR AND SATZART IN "
                                     "('Schueler','LeistungsDaten') AND ID=:ID")
                          .arg(sqlite ? QStringLiteral("rowid as RID, ") : QString());
        // Added only when there are codes, since "NOT IN ()" is no valid condition in every
        // database.
        if (!marken.isEmpty())
            sql += QStringLiteral(" AND FEHLER NOT IN (%1)").arg(marken.join(QLatin1Char(',')));
        f->setSql(sql);
        for (auto it = werte.cbegin(); it != werte.cend(); ++it)
            f->setParam(it.key(), it.value());
        f->setParam(QStringLiteral("SNR"),
                    TessilSettings ? QString::number(TessilSettings->Schulnr()) : QString());
        f->setParam(QStringLiteral("ID"), id);
        f->open();
        SchuelerHost().statistikFehlerZeigen(f, rowText(QStringLiteral("Name")) + QStringLiteral(", ") +
                                                    rowText(QStringLiteral("Vorname")));
    } else {
        SchuelerHost().statistikFehlerSchliessen();
    }
}

void TSchueler::AnzeigeErneuern()
{
    db::Query *q = Datenquelle();
    // Only in Browse: reading the record again during an edit would interfere with the entries not
    // yet posted.
    if (!q || !q->isActive() || q->isEmpty() || q->state() != db::DatasetState::Browse)
        return;
    q->refreshRecord();
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // Tells DetailsLaden to close open detail queries first, so the same student is really read
    // again. The guard takes the flag back on each way out, an exception included.
    m_detailsErneuern = true;
    const auto zurueck = qScopeGuard([this] { m_detailsErneuern = false; });
    WeitereDatenZeigen(id);
    // The photo query still open on the student holds the photo as read before.
    QryFoto()->close();
    FotoZeigen();
}

void TSchueler::setSichtbareDetails(const TSchuelerDetails &details)
{
    // Stored first, because DetailsLaden reads the set; details that have just become visible are
    // loaded at once for the current student.
    m_sichtbareDetails = details;
    DetailsLaden();
}

void TSchueler::DetailsLaden()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // the pages follow once all the details are read
    const TWechselArbeit::Klammer wechsel;
    // The statement cache belongs to one connection. It is made anew when there is none, when it
    // is no longer active or when the list has moved to another connection.
    if (db::Connection *c = q->connection();
        c && (!m_leseAnweisungen || !m_leseAnweisungen->isActive() || m_leseVerbindung != c)) {
        // The old cache is destroyed before the new one is created; a plain assignment would let
        // both exist for a moment.
        m_leseAnweisungen.reset();
        m_leseAnweisungen = std::make_unique<db::StatementCache>(*c);
        m_leseVerbindung = c;
    }
    // Copied for the lambda below. Only queries in Browse are closed there, so a detail the user
    // is editing keeps its entry.
    const bool erneuern = m_detailsErneuern;
    const auto laden = [id, erneuern](TSchuelerAbhaengigeDaten *o) {
        if (!o)
            return;
        // A closed query shows nobody: the object reads its rows as for a new student.
        if (db::Query *d = o->Datenquelle(); erneuern && d && d->state() == db::DatasetState::Browse)
            d->close();
        o->Lese_Daten(id);
    };
    const auto neuOeffnen = [id](db::Query *abfrage) {
        if (!abfrage)
            return;
        abfrage->close();
        // The first parameter of the statement is taken to be the student, whatever its name; a
        // statement without parameters is just opened again.
        const QStringList namen = abfrage->paramNames();
        if (!namen.isEmpty())
            abfrage->setParam(namen.first(), id);
        abfrage->open();
    };
    // The order comes from this array and not from the set, so it is the same whichever details
    // are visible. A detail missing here is never loaded, even if it has a case below.
    static const TSchuelerDetail reihenfolge[] = {
        sdIndivIDual2,      sdErzAdressen, sdAllgAdressen, sdKAoA,        sdDatenschutz,
        sdFoerderung,       sdVermerke,    sdLaufbahninfo, sdSchulbesuch, sdAbschnitt,
        sdGesamtUebersicht, sdFHR,         sdAbitur,       sdBKAbschluss, sdZP10};
    for (TSchuelerDetail d : reihenfolge) {
        if (!m_sichtbareDetails.contains(d))
            continue;
        switch (d) {
        case sdIndivIDual2:
            laden(Merkmale);
            break;
        case sdErzAdressen:
            laden(ErzieherAdresse);
            laden(TelefonNr);
            break;
        case sdAllgAdressen:
            laden(AllgemeinAdresse);
            break;
        case sdKAoA:
            laden(KAoADaten);
            break;
        case sdDatenschutz:
            laden(DatenschutzDaten);
            laden(LernplattformDaten);
            break;
        case sdFoerderung:
            laden(Foerdermassnahmen);
            break;
        case sdVermerke:
            laden(Vermerk);
            break;
        case sdLaufbahninfo:
            laden(Sprachenfolge);
            laden(SprachpruefungenHSU);
            laden(SprachpruefungenFSP);
            neuOeffnen(DM2 ? DM2->qrySchuelerAbschluesse : nullptr);
            break;
        case sdSchulbesuch:
            laden(ABGaenge);
            break;
        case sdAbschnitt:
            // Entries still pending in the grades or the section are dealt with before
            // LeseAbschnitt puts other rows in their place.
            ZustandPruefen();
            LeseAbschnitt(0);
            break;
        case sdGesamtUebersicht:
            SchuelerHost().gesamtUebersichtLaden(id);
            neuOeffnen(DM2 ? DM2->qrySchuelerLaufbahn : nullptr);
            break;
        case sdFHR:
            laden(FHR);
            break;
        case sdAbitur:
            laden(Abitur);
            break;
        case sdBKAbschluss:
            laden(BKAbschluss);
            break;
        case sdZP10:
            laden(ZP10);
            break;
        default:
            break;
        }
    }
}

bool TSchueler::LeseAbschnitt(qint64 abschnittID)
{
    db::Query *q = Datenquelle();
    if (!LernAbschnitt || !q || !q->isActive() || q->isEmpty())
        return false;
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const TWechselArbeit::Klammer wechsel; // the term and its grades read before the pages follow
    // An object kind may bring its own function for reading a given section; without one the
    // section object reads by student alone and abschnittID is not used.
    const TSchuelerObjektArt *art = SchuelerObjektArt(QStringLiteral("LernAbschnitt"));
    if (art && art->abschnittLesen)
        art->abschnittLesen(*LernAbschnitt, id, abschnittID);
    else
        LernAbschnitt->Lese_Daten(id);
    // A query whose controls are still disabled after the reading is enabled here, so the pages
    // can show its rows.
    for (TSchuelerAbhaengigeDaten *o : {LernAbschnitt, Leistungen})
        if (o && o->Datenquelle() && o->Datenquelle()->controlsDisabled())
            o->Datenquelle()->enableControls();
    return false;
}

void TSchueler::ListeBeforeScroll()
{
    // A cancel can move the list itself; the row being dropped must then be neither checked nor
    // noted as edited.
    if (Canceled)
        return;
    db::Query *q = Datenquelle();
    // A new row without a name counts as not begun and may be left without questions.
    if (q->state() == db::DatasetState::Insert &&
        q->fieldByName(QStringLiteral("Name"))->asString().isEmpty())
        return;
    // Before the scroll the query still stands on the student being left, so the note goes to the
    // right row.
    if (BearbAkt)
        BearbeitungVermerken(q->fieldByName(QStringLiteral("ID"))->asLargeInt());
    // An entry the user keeps to complete (or one that could not be saved) holds the list on its
    // student, as a failed save of the student's own row does.
    if (!Automatic && !ZustandPruefen())
        db::Dataset::abort();
    // Closed queries show no rows of the student being left, not even on pages that are hidden and
    // will not be loaded for the next one.
    for (TSchuelerAbhaengigeDaten *o :
         {ErzieherAdresse, static_cast<TSchuelerAbhaengigeDaten *>(TelefonNr), Merkmale, AllgemeinAdresse,
          KAoADaten, Foerdermassnahmen, DatenschutzDaten, Vermerk, Sprachenfolge, SprachpruefungenHSU,
          SprachpruefungenFSP, ABGaenge, Abitur, AbiFaecher, BKAbschluss, BKFaecher, ZP10})
        if (o && o->Datenquelle() && o->Datenquelle()->isActive())
            o->Datenquelle()->close();
}

// ---------------------------------------------------------------- saving a student

namespace {

const QString kArtFehlt = QStringLiteral(
    "Die Erzieherart \"Schüler ist volljährig\" oder \"Schülerin ist volljährig\" wurde nicht gefunden.");

bool leer(const QVariant &v)
{
    // Blanks alone count as empty too, unlike in textOderNull, which tests the text as it is.
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

QVariant textOderNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant zahlOderNull(const QString &s)
{
    // An empty text or one that is no whole number becomes NULL, so an ID column never receives 0
    // by accident.
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

QVariant katalogWert(db::Query *katalog, const QString &schluessel, const QVariant &wert,
                     const QString &ergebnis)
{
    // Catalogues are opened on first use. An invalid result means no catalogue, no value to look
    // for or no match; callers test it with isValid or leer.
    if (!katalog || leer(wert))
        return {};
    if (!katalog->isActive())
        katalog->open();
    return katalog->lookup(schluessel, wert, ergebnis);
}

// The guardian kind whose Bezeichnung begins with the text (without regard to case).
QVariant erzieherArtBeginntMit(db::Connection &con, const QString &anfang)
{
    db::ResultSet rs;
    if (!con.select(QStringLiteral("SELECT ID, Bezeichnung FROM K_ErzieherArt ORDER BY ID"), rs))
        return {};
    // The rows come ordered by ID, so with several matches the lowest ID wins. A failed select
    // above looks like "not found" to the caller.
    for (const QVariantList &r : std::as_const(rs.rows))
        if (r.value(1).toString().startsWith(anfang, Qt::CaseInsensitive))
            return r.value(0);
    return {};
}

} // namespace

void TSchueler::speichernZuruecknehmen()
{
    // May be called at any time, also with no save running. After a commit it merely drops the
    // transaction object; before one, the transaction ends uncommitted.
    m_seitenAnweisungen.clear();
    m_transaktion.reset();
    // ListeBeforePost lifts the obligation for automatic saves. It is put back here so that the
    // next manual save checks IDext again, and the flag prevents a field that was never required
    // from becoming so.
    if (m_idExtWarPflicht) {
        if (db::Field *idext = Datenquelle()->findField(QStringLiteral("IDext")))
            idext->setRequired(true);
        m_idExtWarPflicht = false;
    }
}

void TSchueler::ListeNewRecord()
{
    // Every new row gets its own same-name check, also after a cancelled one.
    m_namePruefungGelaufen = false;
    db::Query *q = Datenquelle();
    const auto F = [q](const char *n) { return q->fieldByName(QString::fromLatin1(n)); };
    for (const char *n : {"GeburtslandSchueler", "GeburtslandMutter", "GeburtslandVater", "StaatKrz"})
        F(n)->setValue(QStringLiteral("000"));
    F("VerkehrsspracheFamilie")->setValue(QStringLiteral("de"));
    // Takes the status of the last student newly saved, so a series of admissions need not set it
    // each time.
    F("Status")->setValue(m_letzterNeuStatus);
    F("AnmeldeDatum")->setValue(QDate::currentDate());
    F("Geschlecht")->setValue(4);
    F("NeuZugewandert")->setValue(0);
    if (EigeneSchuleObj) {
        // Other admission kinds leave the term empty here; ListeBeforePost then picks it by the
        // status.
        switch (NeuaufnahmeDaten.Aufnahmeart) {
        case aaAktuellerAbschnitt:
            F("Schuljahresabschnitts_ID")->setValue(EigeneSchuleObj->AktAbschnittID());
            break;
        case aaNaechsterAbschnitt:
            F("Schuljahresabschnitts_ID")->setValue(EigeneSchuleObj->NextAbschnittID());
            break;
        case aaUebernaechsterAbschnitt:
            F("Schuljahresabschnitts_ID")->setValue(EigeneSchuleObj->NextNextAbschnittID());
            break;
        default:
            break;
        }
    }
    for (const char *n : {"Aussiedler", "Bafoeg", "Geloescht", "Gesperrt", "SchulpflichtErf", "Volljaehrig",
                          "JVA", "BerufsschulpflErf", "KeineAuskunft", "KonfDruck",
                          "VerpflichtungSprachfoerderkurs", "TeilnahmeSprachfoerderkurs",
                          "Schulbuchgeldbefreit", "Migrationshintergrund", "Duplikat", "MasernImpfnachweis"})
        F(n)->setValue(QStringLiteral("-"));
    // Comes after the defaults because the values taken over from another student replace them,
    // the status included.
    if (BasisDaten.Gesetzt) {
        // Only a real ID is taken over; NULL turns into 0 in toLongLong and is passed over like
        // any value below 1.
        if (BasisDaten.Ort_ID.toLongLong() > 0)
            F("Ort_ID")->setValue(BasisDaten.Ort_ID);
        F("Status")->setValue(BasisDaten.Status);
        // An empty date does not count.
        if (BasisDaten.BeginnBildungsgang.toDate().isValid())
            F("BeginnBildungsgang")->setValue(BasisDaten.BeginnBildungsgang);
        if (BasisDaten.Aufnahmedatum.toDate().isValid())
            F("Aufnahmedatum")->setValue(BasisDaten.Aufnahmedatum);
        if (!BasisDaten.StaatKrz.isEmpty())
            F("StaatKrz")->setValue(BasisDaten.StaatKrz);
        if (!BasisDaten.EinschulungsartASD.isEmpty())
            F("EinschulungsartASD")->setValue(BasisDaten.EinschulungsartASD);
        if (BasisDaten.Einschulungsjahr.toInt() > 0)
            F("Einschulungsjahr")->setValue(BasisDaten.Einschulungsjahr);
    }
}

void TSchueler::BasisDatenSetzen(bool setzen)
{
    // Emptied first, so a call with false, or one without a current row, leaves Gesetzt off and
    // ListeNewRecord keeps its defaults.
    BasisDaten = TBasisDaten{};
    if (!setzen)
        return;
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    const auto V = [q](const char *n) { return q->fieldByName(QString::fromLatin1(n))->value(); };
    BasisDaten.Gesetzt = true;
    BasisDaten.Ort_ID = V("Ort_ID");
    BasisDaten.Status = V("Status");
    BasisDaten.BeginnBildungsgang = V("BeginnBildungsgang");
    BasisDaten.Aufnahmedatum = V("Aufnahmedatum");
    BasisDaten.StaatKrz = V("StaatKrz").toString();
    BasisDaten.EinschulungsartASD = V("EinschulungsartASD").toString();
    BasisDaten.Einschulungsjahr = V("Einschulungsjahr");
}

void TSchueler::ListeBeforeEdit()
{
    // A save that was broken off may have left a transaction or a lifted IDext obligation behind;
    // the new edit starts without them.
    speichernZuruecknehmen();
    TGrundObjekt::DoBeforeEdit();
    // Automatic runs and a deliberate unlock have to reach locked rows; otherwise a locked student
    // could never be unlocked again.
    if (Automatic || m_entsperren)
        return;
    if (Gesperrt()) {
        util::MessageDialog(QStringLiteral("Die Bearbeitung dieses Schülers ist nicht möglich"),
                            util::mtInformation, util::mbOK);
        silentStop();
    }
}

void TSchueler::ListeBeforeCancel()
{
    speichernZuruecknehmen();
    // Stays set until ListeAfterCancel, so that ZustandPruefen and ListeBeforeScroll let pass
    // whatever the cancel itself triggers.
    Canceled = true;
}

void TSchueler::ListeAfterCancel()
{
    Canceled = false;
    TGrundObjekt::DoAfterCancel();
}

bool TSchueler::DatumsangabenPruefen()
{
    // The check is a user setting; without settings it does not run.
    if (!TessilSettings || !TessilSettings->FDateCheck)
        return true;
    db::Query *q = Datenquelle();
    struct Datum
    {
        const char *spalte;
        const char *name;
    };
    // Order and number have to match the names in DatumsKonflikte, which tells the entries apart
    // by position. They stand in the order in which the events are expected to follow each other.
    static const Datum daten[] = {{"Geburtsdatum", "Geburtsdatum"},
                                  {"Einschulungsjahr", "Einschulungsjahr"},
                                  {"LSSchulEntlassDatum", "Entlassungsdatum der abgebenden Schule"},
                                  {"Aufnahmedatum", "Aufnahmedatum"},
                                  {"Religionsabmeldung", "Religionsabmeldung"},
                                  {"Religionsanmeldung", "Religionsanmeldung"},
                                  {"Entlassdatum", "Enlassungsdatum"},
                                  {"Schulwechseldatum", "Wechseldatum zu aufnehmender Schule"}};
    QDate werte[8];
    for (int i = 0; i < 8; ++i) {
        db::Field *f = q->findField(QString::fromLatin1(daten[i].spalte));
        if (!f || f->isNull())
            continue;
        // The enrolment year is a number, not a date. It is compared as 1 January: 2016 becomes 1
        // January 2016, the earliest day of that year, so a later date in 2016 does not conflict
        // with it. Years of 0 or less are left out.
        if (i == 1) {
            if (f->asInteger() > 0)
                werte[i] = QDate(f->asInteger(), 1, 1);
        } else {
            werte[i] = f->asDate();
        }
    }
    const QString zeilen = DatumsKonflikte(werte);
    if (zeilen.isEmpty())
        return true;
    // "Abbrechen" or "Ignorieren"; only Ignorieren saves.
    return util::MessageDialog(
               QStringLiteral("Es traten die folgenden Inkonsistenzen bei Datumsangaben auf\n\r") + zeilen,
               util::mtWarning, util::mbAbort | util::mbIgnore) == util::mrIgnore;
}

QString TSchueler::DatumsKonflikte(const QDate (&werte)[8])
{
    static const char *const namen[] = {"Geburtsdatum",
                                        "Einschulungsjahr",
                                        "Entlassungsdatum der abgebenden Schule",
                                        "Aufnahmedatum",
                                        "Religionsabmeldung",
                                        "Religionsanmeldung",
                                        "Enlassungsdatum",
                                        "Wechseldatum zu aufnehmender Schule"};
    QString zeilen;
    // Compares each entry with all later ones, 28 pairs in all. A birth on 3 May 2010 and an
    // admission on 1 August 2009 meet at i = 0, j = 3 and give "Aufnahmedatum < Geburtsdatum".
    // Equal dates are accepted, and missing ones are invalid and skipped.
    for (int i = 0; i < 7; ++i)
        for (int j = i + 1; j < 8; ++j)
            if (werte[i].isValid() && werte[j].isValid() && werte[j] < werte[i])
                zeilen += QString::fromUtf8(namen[j]) + QStringLiteral(" < ") + QString::fromUtf8(namen[i]) +
                          QStringLiteral("\n\r");
    return zeilen;
}

bool TSchueler::ErzieherAdressenAnpassen(QList<TAnweisung> &anweisungen)
{
    db::Query *q = Datenquelle();
    // oldValue is the value before the edit. It is the address the guardians may still share,
    // whereas asString already gives the new one.
    const auto alt = [q](const char *n) {
        return q->fieldByName(QString::fromLatin1(n))->oldValue().toString().trimmed();
    };
    const auto neu = [q](const char *n) {
        return q->fieldByName(QString::fromLatin1(n))->asString().trimmed();
    };
    const QString altZusatz = alt("HausNrZusatz"), altStrasse = alt("Strassenname"), altOrt = alt("Ort_ID"),
                  altOrtsteil = alt("Ortsteil_ID"), altNr = alt("HausNr");
    const QString neuZusatz = neu("HausNrZusatz"), neuStrasse = neu("Strassenname"), neuOrt = neu("Ort_ID"),
                  neuOrtsteil = neu("Ortsteil_ID"), neuNr = neu("HausNr");
    // Nothing to match: no guardian can share the old address.
    if (altStrasse.isEmpty() && altOrt.isEmpty() && altOrtsteil.isEmpty() && altZusatz.isEmpty() &&
        altNr.isEmpty())
        return true;
    // Both sides are trimmed, so a change in outer blanks alone raises no question.
    if (altOrt == neuOrt && altOrtsteil == neuOrtsteil && altStrasse == neuStrasse && altNr == neuNr &&
        altZusatz == neuZusatz)
        return true;
    // A no leaves the list of statements empty, and the student's own save goes on without a
    // change to the guardians.
    if (util::MessageDialog(
            QStringLiteral("Sollen die geänderten Adressangaben auch bei den Erziehungsberechtigten, "
                           "die die gleiche ursprüngliche Adresse haben, aktualisiert werden?"),
            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return true;
    // The same old address in every part; an empty part matches only an empty one.
    QStringList bedingung;
    QVariantMap werte;
    // Adds one condition for each address part. An empty addition gives "(ErzHausNrZusatz IS NULL
    // OR ErzHausNrZusatz='')", a house number gives "ErzHausNr=:alt_ErzHausNr" with its bound
    // value. Number columns are tested for NULL only. The prefix alt_ keeps the old values apart
    // from the new ones bound below.
    const auto teil = [&](const char *spalte, const QString &wert, bool zahl) {
        const QString s = QString::fromLatin1(spalte);
        if (wert.isEmpty()) {
            bedingung << (zahl ? QStringLiteral("%1 IS NULL").arg(s)
                               : QStringLiteral("(%1 IS NULL OR %1='')").arg(s));
        } else {
            bedingung << QStringLiteral("%1=:alt_%1").arg(s);
            werte.insert(QStringLiteral("alt_") + s, zahl ? zahlOderNull(wert) : QVariant(wert));
        }
    };
    teil("ErzStrassenname", altStrasse, false);
    teil("ErzHausNr", altNr, false);
    teil("ErzHausNrZusatz", altZusatz, false);
    teil("ErzOrt_ID", altOrt, true);
    teil("ErzOrtsteil_ID", altOrtsteil, true);
    // Parts that are empty in the new address are written as NULL, so they clear the guardian's
    // value.
    werte.insert(QStringLiteral("ort"), zahlOderNull(neuOrt));
    werte.insert(QStringLiteral("ortsteil"), zahlOderNull(neuOrtsteil));
    werte.insert(QStringLiteral("strasse"), textOderNull(neuStrasse));
    werte.insert(QStringLiteral("nr"), textOderNull(neuNr));
    werte.insert(QStringLiteral("zusatz"), textOderNull(neuZusatz));
    werte.insert(QStringLiteral("sid"), q->fieldByName(QStringLiteral("ID"))->value());
    // Only collected here. ListeBeforePost runs it inside the transaction of the save, so
    // guardians and student change together or not at all.
    anweisungen.append(
        {QStringLiteral("UPDATE SchuelerErzAdr SET ErzOrt_ID=:ort, ErzOrtsteil_ID=:ortsteil, "
                        "ErzStrassenname=:strasse, ErzHausNr=:nr, ErzHausNrZusatz=:zusatz WHERE ") +
             bedingung.join(QStringLiteral(" AND ")) + QStringLiteral(" AND Schueler_ID=:sid"),
         werte});
    return true;
}

bool TSchueler::TelefonnummernUebernehmen(QList<TAnweisung> &anweisungen)
{
    db::Query *q = Datenquelle();
    const auto alt = [q](const char *n) {
        return q->fieldByName(QString::fromLatin1(n))->oldValue().toString().trimmed();
    };
    const auto neu = [q](const char *n) {
        return q->fieldByName(QString::fromLatin1(n))->asString().trimmed();
    };
    const QString altTel = alt("Telefon"), neuTel = neu("Telefon"), altFax = alt("Fax"), neuFax = neu("Fax");
    // "New" means the field was empty before; such a number can only be inserted, as the list
    // holds no old one to replace.
    const bool telNeu = !neuTel.isEmpty() && altTel.isEmpty();
    const bool faxNeu = !neuFax.isEmpty() && altFax.isEmpty();
    const QVariant sid = q->fieldByName(QStringLiteral("ID"))->value();
    // A changed number is offered only where the list holds the old one: the update would
    // change nothing otherwise.
    const auto inListe = [q, &sid](const QString &nummer) {
        return q->connection() &&
               q->connection()
                       ->scalar(
                           QStringLiteral("SELECT COUNT(*) FROM SchuelerTelefone WHERE Schueler_ID=? AND "
                                          "Telefonnummer=?"),
                           {sid, nummer})
                       .toInt() > 0;
    };
    const bool telGeaendert = !telNeu && !neuTel.isEmpty() && neuTel != altTel && inListe(altTel);
    const bool faxGeaendert = !faxNeu && !neuFax.isEmpty() && neuFax != altFax && inListe(altFax);
    db::Query *arten = DM1 ? DM1->qryTelefonArt : nullptr;
    QVariant telArt, faxArt;
    // The phone kind is looked up by its name in the catalogue. If it is missing, the number is
    // not offered at all, as the insert would have no kind.
    if (telNeu)
        telArt = katalogWert(arten, QStringLiteral("Bezeichnung"), QStringLiteral("Festnetznummer"),
                             QStringLiteral("ID"));
    // The fax field is also used for mobile numbers: one that begins with "01" is entered as
    // "Mobilnummer", others as "Fax-Nummer".
    if (faxNeu)
        faxArt = katalogWert(arten, QStringLiteral("Bezeichnung"),
                             neuFax.startsWith(QLatin1String("01")) ? QStringLiteral("Mobilnummer")
                                                                    : QStringLiteral("Fax-Nummer"),
                             QStringLiteral("ID"));
    const bool telDazu = telNeu && !leer(telArt);
    const bool faxDazu = faxNeu && !leer(faxArt);
    const bool geaendert = telGeaendert || faxGeaendert;
    if (!telDazu && !faxDazu && !geaendert)
        return true;
    // One question covers both numbers, and its wording follows the update whenever a number
    // already in the list was changed.
    const QString frage = !geaendert ? QStringLiteral("Soll die geänderte Nummer auch in die Liste der "
                                                      "zusätzlichen Telefonnummern eingefügt werden?")
                                     : QStringLiteral("Soll die geänderte Nummer auch in der Liste der "
                                                      "zusätzlichen Telefonnummern aktualisiert werden?");
    if (util::MessageDialog(frage, util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return true;
    if (geaendert) {
        // The old number is part of the condition, so the student's other phone rows stay as they
        // are.
        const auto aendern = [&](const QString &a, const QString &n) {
            anweisungen.append({QStringLiteral("UPDATE SchuelerTelefone SET Telefonnummer=:neu WHERE "
                                               "Telefonnummer=:alt AND Schueler_ID=:sid"),
                                QVariantMap{{QStringLiteral("neu"), n},
                                            {QStringLiteral("alt"), a},
                                            {QStringLiteral("sid"), sid}}});
        };
        if (telGeaendert)
            aendern(altTel, neuTel);
        if (faxGeaendert)
            aendern(altFax, neuFax);
        return true;
    }
    const auto einfuegen = [&](const QVariant &art, const QString &nummer) {
        anweisungen.append(
            {QStringLiteral("INSERT INTO SchuelerTelefone (Schueler_ID, TelefonArt_ID, Telefonnummer) "
                            "VALUES (:sid, :art, :nr)"),
             QVariantMap{{QStringLiteral("sid"), sid},
                         {QStringLiteral("art"), art},
                         {QStringLiteral("nr"), nummer}}});
    };
    if (telDazu)
        einfuegen(telArt, neuTel);
    if (faxDazu)
        einfuegen(faxArt, neuFax);
    return true;
}

void TSchueler::ListeBeforePost()
{
    // Clears what a save refused earlier has left, so this one starts without an old transaction.
    speichernZuruecknehmen();
    db::Query *q = Datenquelle();
    const auto F = [q](const char *n) { return q->fieldByName(QString::fromLatin1(n)); };
    // Writes only a value that differs, which keeps unchanged columns from being marked as
    // modified.
    const auto setzen = [](db::Field *f, const QVariant &v) {
        if (!db::sameValue(f->value(), v))
            f->setValue(v);
    };
    const bool neu = q->state() == db::DatasetState::Insert;
    // Without a school object the form sfG is assumed, which leaves out the steps for sfBK and
    // sfSB below.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    const bool bk = sf == sfBK || sf == sfSB;

    // 1.
    F("ModifiziertAm")->setValue(QDateTime::currentDateTime());
    F("ModifiziertVon")->setValue(textOderNull(Bearbeiter));
    if (F("Geschlecht")->isNull())
        F("Geschlecht")->setValue(4);
    // 2.
    m_alterStatus = neu || F("Status")->oldValue().isNull() ? 0 : F("Status")->oldValue().toInt();
    db::Field *idext = q->findField(QStringLiteral("IDext"));
    // 3. The questions; a declined one leaves the row in edit.
    if (!Automatic) {
        if (!DatumsangabenPruefen())
            silentStop();
        db::Field *entlass = F("Entlassdatum");
        // Asked only when the leaving date goes from empty to filled, so later saves of the same
        // student do not ask again. An answer of 0 or less leaves the status alone.
        if (bk && leer(entlass->oldValue()) && !entlass->isNull()) {
            const int status = SchuelerHost().entlassStatusWaehlen(rowText(QStringLiteral("NachVorname")));
            if (status > 0)
                F("Status")->setValue(status);
        }
        // Read after the dialog above, which may have just set the status.
        const int status = F("Status")->asInteger();
        if ((status == 8 || status == 9) && F("Entlassdatum")->isNull() &&
            util::MessageDialog(
                QStringLiteral("Für den Status \"Abschluss\" oder \"Abgänger\" sollte ein Entlassdatum "
                               "gesetzt werden...Trotzdem fortfahren?"),
                util::mtConfirmation, util::mbYesNo) != util::mrYes)
            silentStop();
    } else if (idext && idext->isRequired()) {
        // Made required again when the save ends.
        idext->setRequired(false);
        m_idExtWarPflicht = true;
    }
    // 4.
    if (neu) {
        // Kept for the next new row, where ListeNewRecord uses it as the default.
        m_letzterNeuStatus = F("Status")->asInteger();
        // Fills a term that is still missing: a status above 1, such as 2, gives the current term,
        // while 0 and 1 give the next one.
        if (F("Schuljahresabschnitts_ID")->isNull() && EigeneSchuleObj)
            F("Schuljahresabschnitts_ID")
                ->setValue(F("Status")->asInteger() > 1 ? EigeneSchuleObj->AktAbschnittID()
                                                        : EigeneSchuleObj->NextAbschnittID());
    }
    // 5. - 10. Derived values.
    if (F("GU_ID")->asString().isEmpty())
        F("GU_ID")->setValue(NeueGUID());
    // "000" is the default from ListeNewRecord; with any other value the Aussiedler mark is taken
    // back.
    if (F("StaatKrz")->asString() != QLatin1String("000"))
        setzen(F("Aussiedler"), QStringLiteral("-"));
    // The text column follows the ID. If the catalogue does not know the ID, the text stays as it
    // is.
    if (!F("Entlassjahrgang_ID")->isNull() && JahrgangObj && JahrgangObj->Datenquelle()) {
        const QVariant asd = katalogWert(JahrgangObj->Datenquelle(), QStringLiteral("ID"),
                                         F("Entlassjahrgang_ID")->value(), QStringLiteral("ASDJahrgang"));
        if (asd.isValid())
            setzen(F("Entlassjahrgang"), asd);
    }
    if (bk && !F("LSFachklKennung")->asString().isEmpty()) {
        // Joins the second and third part: "10-123-45" gives "12345". A part that is missing
        // counts as empty, so "10-123" gives "123".
        const QStringList teile = F("LSFachklKennung")->asString().split(QLatin1Char('-'));
        setzen(F("LSFachklSIM"), teile.value(1) + teile.value(2));
    }
    // Takes the third to fifth character: "ABCDEF" gives "CDE".
    if (!F("LSSGL")->asString().isEmpty())
        setzen(F("LSSGL_SIM"), F("LSSGL")->asString().mid(2, 3));
    if (DM1) {
        const QVariant ort = F("Ort_ID")->value();
        const QVariant plz = katalogWert(DM1->qryOrt, QStringLiteral("ID"), ort, QStringLiteral("PLZ"));
        // Postcode and Land are overwritten only when the catalogue knows the place; otherwise the
        // entered values are kept.
        if (plz.isValid()) {
            setzen(F("PLZ"), plz);
            setzen(F("Land"), katalogWert(DM1->qryOrt, QStringLiteral("ID"), ort, QStringLiteral("Land")));
        }
    }
    // 11. The offers to guardians and phone rows; written with the student row.
    QList<TAnweisung> anweisungen;
    // New rows have no old address or number to compare, and automatic runs must not ask, so both
    // are left out.
    if (!neu && !Automatic) {
        ErzieherAdressenAnpassen(anweisungen);
        TelefonnummernUebernehmen(anweisungen);
        if (bk) {
            for (const auto &[note, text] : {std::pair{"DurchschnittsNote", "DSN_Text"},
                                             std::pair{"DurchschnittsnoteFHR", "DSN_FHR_Text"}}) {
                db::Field *n = F(note);
                // The text is derived again only when the grade was changed, so a text edited by
                // hand survives other saves.
                if (db::sameValue(n->value(), n->oldValue()))
                    continue;
                bool ok = false;
                // The entry may carry a decimal comma: "2,3" is read as 2.3. Anything that is no
                // number clears both the grade and its text.
                const double wert = n->asString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (ok) {
                    F(text)->setValue(DurchschnittAlsText(wert));
                } else {
                    n->clear();
                    F(text)->clear();
                }
            }
        }
    }
    // 12. - 14.
    m_neuerSatz = neu;
    for (const char *n : {"Name", "Vorname"}) {
        const QString s = F(n)->asString();
        if (s.trimmed() != s)
            F(n)->setValue(s.trimmed());
    }
    // Someone born exactly on the limit is of age, which is the 18th birthday. Without a date of
    // birth the mark stays as it was set, and a value other than "+" or "-" is not touched.
    if (!F("Geburtsdatum")->isNull()) {
        const bool volljaehrig = F("Geburtsdatum")->asDate() <= VolljaehrigkeitsGrenze(QDate::currentDate());
        db::Field *v = F("Volljaehrig");
        if (!volljaehrig && v->asString() == QLatin1String("+"))
            v->setValue(QStringLiteral("-"));
        else if (volljaehrig && v->asString() == QLatin1String("-"))
            v->setValue(QStringLiteral("+"));
    }
    // True only for the change to "+", or for a new row that already has it; a student who was of
    // age before gets no second guardian entry through later saves.
    m_wurdeVolljaehrig = F("Volljaehrig")->asString() == QLatin1String("+") &&
                         (neu || F("Volljaehrig")->oldValue().toString() != QLatin1String("+"));
    // 16. The base's checks; then one transaction for the side statements, the row and what follows it.
    TGrundObjekt::DoBeforePost();
    // Inside a caller's transaction (deleting, group operations) the save is part of that one.
    if (!q->connection()->inTransaction())
        m_transaktion = std::make_unique<db::Transaction>(*q->connection());
    // Run after all questions, so no dialog waits while the transaction is open, and before the
    // row itself is written.
    for (const TAnweisung &a : std::as_const(anweisungen)) {
        if (!q->connection()->execute(a.first, a.second)) {
            // The text is fetched before the transaction is dropped, since ending it may replace
            // the connection's last error. The dialog comes after that, so it holds no transaction
            // open.
            const QString meldung = q->connection()->lastErrorText();
            speichernZuruecknehmen();
            util::MessageDialog(meldung, util::mtError, util::mbOK);
            silentStop();
        }
    }
}

void TSchueler::ListeAfterPost()
{
    db::Query *q = Datenquelle();
    TGrundObjekt::DoAfterPost();
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const int status = q->fieldByName(QStringLiteral("Status"))->asInteger();
    // Copied and reset at once, because closing and opening the list below may trigger further
    // events.
    const bool neu = m_neuerSatz;
    m_neuerSatz = false;
    QString fehler;
    bool ok = true;
    if (m_wurdeVolljaehrig) {
        m_wurdeVolljaehrig = false;
        // Passing true postpones the message about a missing guardian kind until the transaction
        // has ended.
        ok = VolljaehrigErzieherEintragen(id, true);
        if (!ok)
            fehler = m_volljaehrigFehler;
    }
    // The first section needs the ID of the saved student, so it can follow only now, but still
    // before the commit, so that no new student is stored without one.
    if (ok && neu) {
        ok = NeuerLernabschnitt(id, q->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asLargeInt(),
                                status);
        if (!ok)
            fehler = LastMessage();
        if (ok)
            SchuelerHost().datenschutzEintragen(id);
    }
    // Without a transaction of its own the save belongs to the caller's, and the caller decides on
    // commit or rollback.
    if (ok && m_transaktion && !m_transaktion->commit()) {
        ok = false;
        fehler = q->connection()->lastErrorText();
    }
    if (!ok) {
        speichernZuruecknehmen();
        // Nothing of this save stays: the row is shown as stored, with the message.
        if (neu) {
            // An inserted row that was not committed has no stored version for refreshRecord to
            // read, so the whole list is read again.
            q->disableControls();
            q->close();
            q->open();
            q->enableControls();
        } else {
            q->refreshRecord();
        }
        util::MessageDialog(fehler.isEmpty() ? QStringLiteral("Der Schüler konnte nicht gespeichert werden.")
                                             : fehler,
                            util::mtError, util::mbOK);
        return;
    }
    // After the commit this just drops the transaction object and makes IDext required again.
    speichernZuruecknehmen();
    // No dialog while the transaction was open.
    if (m_artFehlt) {
        m_artFehlt = false;
        util::MessageDialog(kArtFehlt, util::mtError, util::mbOK);
    }
    if (neu) {
        q->disableControls();
        q->close();
        q->open();
        // The new student stands where the sort puts him, so he has to be looked up by ID after
        // the list is read again.
        q->locate(QStringLiteral("ID"), id);
        q->enableControls();
        if (NeuaufnahmeDaten.Jahrgang_ID > 0 || NeuaufnahmeDaten.Klasse_ID > 0) {
            q->close();
            q->open();
            q->locate(QStringLiteral("ID"), id);
        }
        return;
    }
    // "-" means that compulsory schooling is not yet fulfilled; only then does the host have
    // something to check.
    const bool schulpflicht =
        q->fieldByName(QStringLiteral("SchulpflichtErf"))->asString() == QLatin1String("-");
    // For leavers the check runs only at the change of status, for status 2 and 6 at each save.
    // m_alterStatus still holds the value ListeBeforePost read before the edit was written.
    if ((status == 8 || status == 9) && status != m_alterStatus && schulpflicht) {
        SchuelerHost().schulpflichtPruefen(id, true);
    } else if ((status == 2 || status == 6) && schulpflicht) {
        SchuelerHost().schulpflichtPruefen(id, false);
    }
    // Someone who moves from status 2 or 6 to 8 or 9 is also taken out of the saved student lists.
    if ((status == 8 || status == 9) && (m_alterStatus == 2 || m_alterStatus == 6))
        execute(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Schueler_ID=:id"), {id});
}

bool TSchueler::VolljaehrigErzieherEintragen(qint64 schuelerID, bool meldungNachher)
{
    // Both results of an earlier call are reset: the error text and the note that the guardian
    // kind was missing.
    m_volljaehrigFehler.clear();
    m_artFehlt = false;
    db::Connection *con = Datenquelle()->connection();
    db::ResultSet rs;
    if (!con->select(
            QStringLiteral("select ID, Geschlecht, Vorname, Name, Zusatz, Strassenname, HausNr, Ort_ID, "
                           "Ortsteil_ID from Schueler where ID=:id"),
            rs, QVariantMap{{QStringLiteral("id"), schuelerID}})) {
        m_volljaehrigFehler = con->lastErrorText();
        return false;
    }
    // A student who is no longer there needs no entry, which counts as success.
    if (rs.rows.isEmpty())
        return true;
    const QVariantList &r = rs.rows.first();
    const auto V = [&](const char *n) { return r.value(rs.indexOf(QString::fromLatin1(n))); };
    const QString vorname = V("Vorname").toString(), zusatz = V("Zusatz").toString();
    // Avoids doubling the first name: "Anna" with the addition "Anna Maria" gives "Anna Maria",
    // with "Maria" it gives "Anna Maria" too, and without an addition just "Anna". The test for an
    // empty first name is needed because contains finds an empty text everywhere.
    const QString vornamen = zusatz.contains(vorname, Qt::CaseInsensitive) && !vorname.isEmpty() ? zusatz
                             : zusatz.isEmpty()                                                  ? vorname
                                                : vorname + QLatin1Char(' ') + zusatz;
    QString anrede;
    // -1 means that no guardian kind was looked up. It does not count as empty, so no message
    // follows; an invalid value from the lookup means the catalogue lacks the kind.
    QVariant art = -1;
    const int geschlecht = V("Geschlecht").toInt();
    if (geschlecht == 3) {
        anrede = QStringLiteral("Herr");
        art = erzieherArtBeginntMit(*con, QStringLiteral("Schüler ist voll"));
    } else if (geschlecht == 4) {
        anrede = QStringLiteral("Frau");
        art = erzieherArtBeginntMit(*con, QStringLiteral("Schülerin ist voll"));
    }
    const bool artGefunden = !leer(art);
    // Switches letters off for all guardian entries of the student. It has to run before the
    // student's own entry is written, which sets ErzAnschreiben to "+" again.
    if (TessilSettings && TessilSettings->FErzieherBeiVolljaehrigkeitDeaktivieren &&
        !con->execute(QStringLiteral("update SchuelerErzAdr set ErzAnschreiben='-' where Schueler_ID=:id"),
                      QVariantMap{{QStringLiteral("id"), schuelerID}})) {
        m_volljaehrigFehler = con->lastErrorText();
        return false;
    }
    TSQLUpdIns upd;
    upd.setConnection(con);
    upd.TableName = QStringLiteral("SchuelerErzAdr");
    upd.IDField = QStringLiteral("ID");
    upd.DefaultMode = uiUnknown;
    // When the catalogue lacks the kind, an entry already there is recognised by the first names
    // instead.
    if (artGefunden || art.toInt() == -1)
        upd.setUpdateCondition(QStringLiteral("Schueler_ID=:sid and ErzieherArt_ID=:art"),
                               {{QStringLiteral("sid"), schuelerID}, {QStringLiteral("art"), art}});
    else
        upd.setUpdateCondition(QStringLiteral("Schueler_ID=:sid and Vorname1=:vn"),
                               {{QStringLiteral("sid"), schuelerID}, {QStringLiteral("vn"), vornamen}});
    if (!anrede.isEmpty())
        upd.Add(QStringLiteral("Anrede1"), anrede);
    upd.Add(QStringLiteral("Name1"), V("Name"));
    upd.Add(QStringLiteral("Vorname1"), vornamen);
    upd.Add(QStringLiteral("ErzAnschreiben"), QStringLiteral("+"));
    upd.Add(QStringLiteral("ErzStrassenname"), V("Strassenname"));
    upd.Add(QStringLiteral("ErzHausNr"), V("HausNr"));
    upd.Add(QStringLiteral("ErzOrt_ID"), V("Ort_ID"));
    upd.Add(QStringLiteral("ErzOrtsteil_ID"), V("Ortsteil_ID"));
    upd.AddIns(QStringLiteral("Schueler_ID"), schuelerID);
    // Neither -1 nor an empty value is written as a guardian kind; the column is then left out.
    if (art.toInt() > 0)
        upd.AddIns(QStringLiteral("ErzieherArt_ID"), art);
    upd.AddIns(QStringLiteral("Sortierung"), 0);
    if (!upd.Execute()) {
        m_volljaehrigFehler = upd.ErrorMessage;
        return false;
    }
    // The entry is written even without its kind. ListeAfterPost shows the message after its
    // commit; for other callers it is shown here and the flag taken back.
    m_artFehlt = !artGefunden && !Automatic;
    if (m_artFehlt && !meldungNachher) {
        m_artFehlt = false;
        util::MessageDialog(kArtFehlt, util::mtError, util::mbOK);
    }
    return true;
}

void TSchueler::BearbeitungVermerken(qint64 schuelerID)
{
    // Updates the table directly instead of editing the list's row, so none of the save steps run
    // for this note. Without an editor's name nothing is written, yet the flag is cleared.
    if (!Bearbeiter.isEmpty() && Datenquelle() && Datenquelle()->connection())
        Datenquelle()->connection()->execute(
            QStringLiteral("update Schueler set ModifiziertAm=:am, ModifiziertVon=:von where ID=:id"),
            QVariantMap{{QStringLiteral("am"), QDateTime::currentDateTime()},
                        {QStringLiteral("von"), Bearbeiter},
                        {QStringLiteral("id"), schuelerID}});
    BearbAkt = false;
}

bool TSchueler::ExistiertSchon(qint64 &id)
{
    id = 0;
    db::Query *q = Datenquelle();
    const QString name = q->fieldByName(QStringLiteral("Name"))->asString();
    const QString vorname = q->fieldByName(QStringLiteral("Vorname"))->asString();
    // One question for each row is enough. ListeNewRecord and WeitereDatenZeigen allow it again,
    // and with half a name the check waits without being used up.
    if (m_namePruefungGelaufen || name.isEmpty() || vorname.isEmpty())
        return false;
    db::ResultSet rs;
    q->connection()->select(
        QStringLiteral("select ID, Name, Vorname, Geburtsdatum, Geloescht from Schueler "
                       "where Name=:name and Vorname=:vorname"),
        rs, QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("vorname"), vorname}});
    m_namePruefungGelaufen = true;
    if (rs.rows.isEmpty())
        return false;
    const QString text = ExistiertSchonText(rs);
    // True means the user does not want to continue; no namesake, or a yes, gives false.
    return util::MessageDialog(text, util::mtConfirmation, util::mbYesNo) == util::mrNo;
}

QString TSchueler::ExistiertSchonText(const db::ResultSet &rs)
{
    QString zeilen;
    const int geb = rs.indexOf(QStringLiteral("Geburtsdatum")), gel = rs.indexOf(QStringLiteral("Geloescht"));
    for (const QVariantList &r : rs.rows) {
        // One line for each namesake, with the date of birth to tell them apart; students with the
        // delete mark are listed and counted too.
        const QVariant d = r.value(geb);
        zeilen += leer(d) ? QStringLiteral("\n\r- ohne Geburtsdatum")
                          : QStringLiteral("\n\r- Geburtsdatum %1")
                                .arg(d.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        if (r.value(gel).toString() == QLatin1String("+"))
            zeilen += QStringLiteral(" (mit Löschmarkierung)");
    }
    zeilen += QStringLiteral("\n\r");
    // rs has to contain at least one row; ExistiertSchon returns before the call when there is
    // none.
    const QVariantList &erste = rs.rows.first();
    return QStringLiteral("\"%1, %2\" existiert bereits %3 mal: %4Trotzdem fortfahren?")
        .arg(erste.value(rs.indexOf(QStringLiteral("Name"))).toString(),
             erste.value(rs.indexOf(QStringLiteral("Vorname"))).toString())
        .arg(rs.rows.size())
        .arg(zeilen);
}

bool TSchueler::NeuerLernabschnitt(qint64 schuelerID, qint64 abschnittID, int status)
{
    db::Connection *con = Datenquelle()->connection();
    db::Query q(con);
    // The condition is there to match no row: the query is opened only for its columns, so that a
    // row can be appended and the generated ID read back.
    q.setSql(QStringLiteral("select * from SchuelerLernabschnittsdaten where ID=-1"));
    if (!q.open() || !q.append()) {
        setLastMessage(q.lastError());
        return false;
    }
    const auto F = [&q](const char *n) { return q.fieldByName(QString::fromLatin1(n)); };
    // The database numbers the row.
    F("ID")->setRequired(false);
    F("Schueler_ID")->setValue(schuelerID);
    F("Schuljahresabschnitts_ID")->setValue(abschnittID);
    F("Hochrechnung")->setValue(0);
    F("WechselNr")->setValue(0);
    F("SemesterWertung")->setValue(QStringLiteral("+"));
    for (const char *n : {"Wiederholung", "AbschlIstPrognose", "Schwerbehinderung"})
        F(n)->setValue(QStringLiteral("-"));
    // The admission's grade, class and school type apply to status 0 to 2 only, and each fills a
    // column that is still empty.
    if (status >= 0 && status <= 2) {
        if (NeuaufnahmeDaten.Jahrgang_ID > 0 && F("Jahrgang_ID")->isNull()) {
            F("Jahrgang_ID")->setValue(NeuaufnahmeDaten.Jahrgang_ID);
            if (!NeuaufnahmeDaten.ASDJahrgang.isEmpty())
                F("ASDJahrgang")->setValue(NeuaufnahmeDaten.ASDJahrgang);
        }
        if (NeuaufnahmeDaten.Klasse_ID > 0 && F("Klassen_ID")->isNull())
            F("Klassen_ID")->setValue(NeuaufnahmeDaten.Klasse_ID);
        if (!NeuaufnahmeDaten.Gliederung.isEmpty() && F("ASDSchulgliederung")->asString().isEmpty())
            F("ASDSchulgliederung")->setValue(NeuaufnahmeDaten.Gliederung);
    }
    // The caller owns the transaction, so a refused row is just cancelled here, and the reason is
    // passed on through LastMessage.
    if (!q.post()) {
        setLastMessage(q.lastError());
        q.cancel();
        return false;
    }
    // The key the insert generated, not the highest one of the table.
    const QVariant neueID = F("ID")->value();
    // Each section needs its partner row. If this insert fails, false makes ListeAfterPost give up
    // the save, the section included.
    if (!con->execute(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (:id)"),
                      QVariantMap{{QStringLiteral("id"), neueID}})) {
        setLastMessage(con->lastErrorText());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- technical-college qualification

void TSchueler::FHRDatenAktualisieren()
{
    auto *fhr = Als<TSchuelerFHR>(FHR);
    bool ok = false;
    // With the list closed or without an ID the text is empty, ok stays false and nothing is
    // computed.
    const qint64 id = rowText(QStringLiteral("ID")).toLongLong(&ok);
    if (fhr && ok)
        fhr->DatenAktualisieren(id, rowText(QStringLiteral("PruefOrdnung")), true);
}

void TSchueler::FHRZulassungBerechnen()
{
    // Als gives the FHR object in its own type; the computation runs only if that object exists
    // and the current row has an ID.
    auto *fhr = Als<TSchuelerFHR>(FHR);
    bool ok = false;
    const qint64 id = rowText(QStringLiteral("ID")).toLongLong(&ok);
    if (fhr && ok)
        fhr->ErgebnisBerechnen(id, rowText(QStringLiteral("PruefOrdnung")));
}

// --- Abitur entry points

bool TSchueler::AbIDatenAktualisieren(bool inGruppe, const std::function<void(int, int)> &fortschritt)
{
    auto *abitur = Als<TSchuelerAbitur>(Abitur);
    // Without an Abitur object the answer is false, the same as for an update that failed.
    if (!abitur)
        return false;
    return abitur->DatenAktualisieren(rowText(QStringLiteral("ID")).toLongLong(),
                                      rowText(QStringLiteral("PruefOrdnung")), inGruppe, fortschritt);
}

bool TSchueler::AbiZwischenstandBerechnen()
{
    auto *abitur = Als<TSchuelerAbitur>(Abitur);
    // The interim result is computed from the subjects, so it is refused as long as the subject
    // object is not attached.
    if (!abitur || !abitur->fAbiFaecher)
        return false;
    return abitur->ZwischenstandBerechnen(rowText(QStringLiteral("ID")).toLongLong(),
                                          rowText(QStringLiteral("PruefOrdnung")));
}
