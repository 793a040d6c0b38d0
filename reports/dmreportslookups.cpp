// Small lookups of the report data module for calculated fields, the printer and script functions.

#include <QDate>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/util/schoolfunctions.h"
#include "reports/dmreports.h"
#include "signin/settings.h"

namespace {

// Answers single questions about the current student, a class, a subject or a school year, along
// three routes. Lists such as the year groups are opened by name with openQuery and then searched
// or walked; lookups with a key have their parameters set anew through m_holder->SetParamValues;
// one-off SQL runs through adHoc on the single query FqryFW. The named queries stay open and are
// shared, so a call can move a cursor that another method left somewhere, and each method
// positions it again before reading. Student-related lookups take their id from currentStudentId,
// and a lookup that finds nothing yields a neutral value instead of an error.
int codeNumber(const QString &code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    // Empty or non-numeric text counts as 0, so the gender functions below treat it like a missing
    // entry, while an unknown number such as 7 reaches their default branch and gives empty text.
    return ok ? n : 0;
}

const QString LookupModule = QStringLiteral("DMR");

} // namespace

// Returns 0 when the student query is closed, empty or lacks an ID column. Callers bind that 0 as
// an ordinary parameter value, so they need no separate check for a missing student.
int TdmReports::currentStudentId() const
{
    db::Query *s = qrySchueler();
    if (!s || !s->isActive() || s->isEmpty())
        return 0;
    const db::Field *f = s->findField(QStringLiteral("ID"));
    return f ? f->asInteger() : 0;
}

// Runs the SQL on the shared FqryFW and copies all values out before closing it. The result
// therefore stays valid when the next adHoc call reuses the query. A failed open and a result
// without rows both come back as an empty list, so callers cannot tell them apart.
QList<QVariantList> TdmReports::adHoc(const QString &sql, const QVariantMap &params)
{
    QList<QVariantList> rows;
    if (!FqryFW)
        return rows;
    FqryFW->close();
    FqryFW->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        FqryFW->setParam(it.key(), it.value());
    if (FqryFW->open()) {
        for (FqryFW->first(); !FqryFW->eof(); FqryFW->next()) {
            QVariantList row;
            for (int i = 0; i < FqryFW->fieldCount(); ++i)
                row.append(FqryFW->field(i)->value());
            rows.append(row);
        }
    }
    FqryFW->close();
    return rows;
}

QString TdmReports::GeschlechtAlsText(const QString &code)
{
    switch (codeNumber(code)) {
    case 0:
        return QStringLiteral("kein Eintrag");
    case 3:
        return QStringLiteral("männlich");
    case 4:
        return QStringLiteral("weiblich");
    case 5:
        return QStringLiteral("divers");
    case 6:
        return QStringLiteral("ohne Angabe");
    default:
        return QString();
    }
}

QString TdmReports::GeschlechtsEndung(const QString &code, const QString &wort)
{
    switch (codeNumber(code)) {
    case 0:
        return wort + QStringLiteral("/-in");
    case 3:
        return wort;
    case 4:
        return wort + QStringLiteral("in");
    case 5:
    case 6:
        return wort + QStringLiteral("*in");
    default:
        return QString();
    }
}

// Returns "--" when there is no class id or the id is not found. A gender other than 3 or 4 leaves
// the description empty, and then the result is empty text, not "--".
QString TdmReports::BerufsbezeichnungZuFachklasse(int geschlecht, int fachklasseId)
{
    const QString none = QStringLiteral("--");
    if (fachklasseId == 0)
        return none;
    db::Query *q = QueryByName(QStringLiteral("qryEigeneSchuleFachKlassen"));
    if (!openQuery(q) || !q->locate(QStringLiteral("ID"), fachklasseId))
        return none;
    const QString d = geschlecht == 3   ? q->fieldByName(QStringLiteral("Bezeichnung"))->asString()
                      : geschlecht == 4 ? q->fieldByName(QStringLiteral("Beschreibung_W"))->asString()
                                        : QString();
    // The part before the first slash, in upper case, is the prefix that selects the expansion.
    // "BG/Metall" gives the prefix "BG" and the rest "Metall", and so "Berufsgrundschuljahr
    // Metall"; "bg/Metall" gives the same.
    const int slash = int(d.indexOf(QLatin1Char('/')));
    const QString p = (slash >= 0 ? d.left(slash) : d).toUpper();
    if (p.isEmpty() || p == d) {
        if (d.section(QLatin1Char(' '), 0, 0) == u"FS")
            return QStringLiteral("FachSchule ") + d.section(QLatin1Char(' '), 1).trimmed();
        return d;
    }
    const QString rest = (slash >= 0 ? d.mid(slash + 1) : d).left(255);
    if (p == u"BG")
        return QStringLiteral("Berufsgrundschuljahr ") + rest;
    if (p == u"BV")
        return QStringLiteral("Vorklasse zum Berufsgrundschuljahr ") + rest;
    // A description with any other prefix is returned whole, slash included.
    return d;
}

// Falls back to the code itself when it is not in the table, so a report still prints something
// recognisable.
QString TdmReports::SchulformZuSGL(const QString &sgl)
{
    db::Query *q = QueryByName(QStringLiteral("qryEigeneSchule_Schulformen"));
    if (openQuery(q) && q->locate(QStringLiteral("SGL"), sgl))
        return q->fieldByName(QStringLiteral("Schulform"))->asString();
    return sgl;
}

bool TdmReports::AdresseOrtVorPLZ()
{
    db::Query *q = QueryByName(QStringLiteral("qryEigeneSchule"));
    QString land;
    if (openQuery(q) && !q->isEmpty())
        land = q->fieldByName(QStringLiteral("Land"))->asString();
    // An empty or unreadable country gets a default that does not begin with U, so the answer is
    // then false.
    if (land.isEmpty())
        land = QStringLiteral("DeutschLand");
    return land.startsWith(QLatin1Char('U'), Qt::CaseInsensitive);
}

QString TdmReports::AbschnittsSchulform(const QString &sgl) const
{
    if (FSchulform != u"BA")
        return FSchulform;
    // GY has to be tested before the single letters: "GY8" has three characters and also begins
    // with G, so the loop would return "G" for it.
    if (sgl.startsWith(QLatin1String("GY")))
        return QStringLiteral("GY");
    for (const char *f : {"G", "H", "R"}) {
        // The single letters count only for codes of exactly three characters: "H01" gives "H",
        // while "H012" falls through to empty text.
        if (sgl.size() == 3 && sgl.startsWith(QLatin1String(f)))
            return QString::fromLatin1(f);
    }
    return QString();
}

QString TdmReports::ASDJahrgaengeZwischen(int von, int bis)
{
    // The bounds are padded to two digits because the comparison below is between strings. For 5
    // to 10 they become "05" and "10"; an unpadded "5" would sort after "10" and nothing would
    // match. Codes that begin with a letter sort after the digits and so drop out of such a range.
    const QString lo = QStringLiteral("%1").arg(von, 2, 10, QLatin1Char('0'));
    const QString hi = QStringLiteral("%1").arg(bis, 2, 10, QLatin1Char('0'));
    QStringList out;
    db::Query *q = QueryByName(QStringLiteral("qryJahrgaenge"));
    if (openQuery(q)) {
        for (q->first(); !q->eof(); q->next()) {
            const QString jg = q->fieldByName(QStringLiteral("ASDJahrgang"))->asString();
            if (jg >= lo && jg <= hi)
                out.append(jg);
        }
    }
    return out.join(QLatin1Char(','));
}

QString TdmReports::SchuljahresAbschnittIDs()
{
    const int jahr = AktuellesSchuljahr();
    QStringList out;
    db::Query *q = QueryByName(QStringLiteral("qrySJA"));
    if (openQuery(q)) {
        // Walks all rows instead of using locate, because several terms can share one year and
        // each of their ids belongs in the list.
        for (q->first(); !q->eof(); q->next()) {
            if (q->fieldByName(QStringLiteral("Jahr"))->asInteger() == jahr)
                out.append(QString::number(q->fieldByName(QStringLiteral("ID"))->asInteger()));
        }
    }
    return out.join(QLatin1Char(','));
}

// An id of 0 leaves both output texts as the caller passed them, whereas a course that is not
// found clears them. Callers can thus preset texts for the case without a course.
void TdmReports::KursBezeichnungenZuKursID(int kursId, QString &kurzBez, QString &zeugnisBez)
{
    if (kursId == 0)
        return;
    db::Query *q = QueryByName(QStringLiteral("qryKursLookup"));
    if (!m_holder->SetParamValues(q, LookupModule, {kursId}, true) || !q->isActive() || q->isEmpty()) {
        kurzBez.clear();
        zeugnisBez.clear();
        return;
    }
    kurzBez = q->fieldByName(QStringLiteral("KurzBez"))->asString();
    zeugnisBez = q->fieldByName(QStringLiteral("ZeugnisBez"))->asString();
}

bool TdmReports::AltsprachenNachweis(int schuelerId, const QString &sprache, const QString &feld)
{
    db::Query *q = QueryByName(QStringLiteral("qryAltSprachQuali"));
    // Closed before the parameters are set and again after reading, so each call runs the query
    // afresh for its own student and language.
    q->close();
    q->setParam(QStringLiteral("SID"), schuelerId);
    q->setParam(QStringLiteral("SP"), sprache);
    bool result = false;
    if (q->open() && !q->isEmpty()) {
        const db::Field *f = q->findField(feld);
        // The proof counts as given only when the named column exists and holds a number above 0.
        result = f && f->asInteger() > 0;
    }
    q->close();
    return result;
}

// Goes in two steps: class and position give the teacher id, and that id gives the row in the
// teacher lookup from which feldname is read. An unknown class, teacher or column gives empty
// text.
QString TdmReports::KlassenlehrerWert(int klassenId, int reihenfolge, const QString &feldname)
{
    db::Query *kl = QueryByName(QStringLiteral("qryAlleLehrerDerKlassen"));
    if (!openQuery(kl) || kl->isEmpty())
        return QString();
    // Both cursors stay where the last call left them, so repeated calls for the same class and
    // position, for example for several fields of one teacher, skip the search.
    const bool here = kl->fieldByName(QStringLiteral("Klassen_ID"))->asInteger() == klassenId &&
                      kl->fieldByName(QStringLiteral("Reihenfolge"))->asInteger() == reihenfolge;
    if (!here && !kl->locate(QStringLiteral("Klassen_ID;Reihenfolge"), QVariantList{klassenId, reihenfolge}))
        return QString();
    const int lehrerId = kl->fieldByName(QStringLiteral("Lehrer_ID"))->asInteger();
    db::Query *l = QueryByName(QStringLiteral("qryLehrerLookup"));
    if (!openQuery(l) || l->isEmpty())
        return QString();
    if (l->fieldByName(QStringLiteral("ID"))->asInteger() != lehrerId &&
        !l->locate(QStringLiteral("ID"), lehrerId))
        return QString();
    const db::Field *f = l->findField(feldname);
    return f ? f->asString() : QString();
}

QString TdmReports::KlassenLehrerEMail(int klassenId)
{
    const bool dienstlich = TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
    return KlassenlehrerWert(klassenId, 1,
                             dienstlich ? QStringLiteral("EmailDienstlich") : QStringLiteral("Email"));
}

QString TdmReports::ErsetzeGeschlechtsUndVolljaehrigkeitsPlatzhalter(const QString &text) const
{
    // Without a current student both values stay 0, so the text is chosen for gender 0 and, with
    // the default limit of 18, for a minor.
    db::Query *s = qrySchueler();
    int geschlecht = 0;
    int alter = 0;
    if (s && s->isActive() && !s->isEmpty()) {
        if (const db::Field *g = s->findField(QStringLiteral("Geschlecht")))
            geschlecht = g->asInteger();
        // An existing Alter column takes precedence; the birth date is used only when the query
        // has no such column.
        if (const db::Field *a = s->findField(QStringLiteral("Alter"))) {
            alter = a->asInteger();
        } else if (const db::Field *b = s->findField(QStringLiteral("Geburtsdatum")); b && !b->isNull()) {
            // until the student topic brings its calculated age
            const QDate born = b->value().toDate();
            const QDate today = QDate::currentDate();
            // The difference in years is one too high until the birthday has been reached: with a
            // difference of 18 the result is 17 the day before and 18 on the day itself. Someone
            // born on 29 February gains the year on 1 March in years that are not leap years.
            alter =
                today.year() - born.year() -
                ((today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
                     ? 1
                     : 0);
        }
    }
    const int sieAlter = TessilSettings ? TessilSettings->SieAlter() : 18;
    return AlternativenAuswaehlen(geschlecht, alter >= sieAlter, text);
}

QString TdmReports::StatistikKuerzelAuSFachKuerzel(const QString &fachKrz)
{
    db::Query *q = QueryByName(QStringLiteral("qryFaecherLookup"));
    if (openQuery(q) && q->locate(QStringLiteral("FachKrz"), fachKrz))
        return q->fieldByName(QStringLiteral("StatistikKrz"))->asString();
    return QString();
}

// Common part of the two language functions below, which differ only in the column they read. The
// values are passed as a list, subject code first and then the student id, so their order has to
// be kept.
QString TdmReports::languageField(const QString &fachKrz, const QString &field)
{
    db::Query *q = QueryByName(QStringLiteral("qryGeRNivFachKrz"));
    if (!m_holder->SetParamValues(q, LookupModule, {fachKrz, currentStudentId()}, true) || !q->isActive() ||
        q->isEmpty())
        return QString();
    const db::Field *f = q->findField(field);
    return f ? f->asString() : QString();
}

QString TdmReports::GeRNiveauAuSFachKrz(const QString &fachKrz)
{
    return languageField(fachKrz, QStringLiteral("Referenzniveau"));
}

QString TdmReports::SprachenfolgeAusFachKrz(const QString &fachKrz)
{
    return languageField(fachKrz, QStringLiteral("ReihenfolgeNr"));
}

QString TdmReports::ThemAProjektKurs()
{
    const auto rows =
        adHoc(QStringLiteral(
                  "select L.Lernentw from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, "
                  "EigeneSchule_Faecher F, Schuljahresabschnitte SJA where F.StatistikKrz=:Krz and "
                  "F.ID=L.Fach_ID and A.Schueler_ID=:SID and A.ID=L.Abschnitt_ID and A.SemesterWertung=:W "
                  "and A.WechselNr=0 and SJA.ID=A.Schuljahresabschnitts_ID  order by SJA.Jahr desc"),
              {{QStringLiteral("Krz"), QStringLiteral("PX")},
               {QStringLiteral("SID"), currentStudentId()},
               {QStringLiteral("W"), QStringLiteral("+")}});
    // The rows come newest year first, so the most recent topic that is not empty wins. If the
    // latest year has no topic and the year before has "Energie", the result is "Energie".
    for (const QVariantList &row : rows) {
        const QString t = row.value(0).toString();
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

QString TdmReports::LernfelderZuFachKlasse(int fachklasseId)
{
    const auto rows = adHoc(QStringLiteral("select Lernfelder from EigeneSchule_Fachklassen where ID=:ID"),
                            {{QStringLiteral("ID"), fachklasseId}});
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

int TdmReports::PraktikumsTage(bool nurBetriebsPraktikum)
{
    // The list is put into the SQL text because a single bound parameter cannot stand for several
    // IN values. Both variants are fixed literals; the student id is still bound.
    const QString kinds = nurBetriebsPraktikum ? QStringLiteral("'B'") : QStringLiteral("'+','B'");
    const auto rows =
        adHoc(QStringLiteral("select Vertragsbeginn, Vertragsende from Schueler_AllgAdr where "
                             "Schueler_ID=:SID and Praktikum in (%1) and Vertragsbeginn is not null "
                             "and Vertragsende is not null order by ID")
                  .arg(kinds),
              {{QStringLiteral("SID"), currentStudentId()}});
    int days = 0;
    for (const QVariantList &row : rows) {
        const QDate from = row.value(0).toDate();
        const QDate to = row.value(1).toDate();
        if (from.isValid() && to.isValid())
            days += int(qAbs(from.daysTo(to))) + 1;
    }
    return days;
}

// Moves the cursor of the caller's dataset to the matching row. When the course type column or
// value is empty, the search uses the subject alone, and the first match may then have any course
// type.
bool TdmReports::LocateFach(db::Dataset *d, const QString &fachFeld, const QString &kursartFeld,
                            const QString &fachKrz, const QString &kursartKrz)
{
    if (!d)
        return false;
    if (kursartFeld.isEmpty() || kursartKrz.isEmpty())
        return d->locate(fachFeld, fachKrz);
    return d->locate(fachFeld + QLatin1Char(';') + kursartFeld, QVariantList{fachKrz, kursartKrz},
                     int(db::LocateOption::PartialKey));
}

QString TdmReports::InitJahrgaenge(bool quote)
{
    QStringList out;
    db::Query *q = QueryByName(QStringLiteral("qryJahrgaenge"));
    if (openQuery(q)) {
        for (q->first(); !q->eof(); q->next()) {
            const QString jg = q->fieldByName(QStringLiteral("ASDJahrgang"))->asString();
            // Quoted entries are meant for an SQL list: 05 and 06 become '05','06'. A quote inside
            // a code is doubled so that it does not end the literal early. Without any year groups
            // the result is empty text, which the caller has to handle before building a list from
            // it.
            out.append(quote ? QLatin1Char('\'') +
                                   QString(jg).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                   QLatin1Char('\'')
                             : jg);
        }
    }
    return out.join(QLatin1Char(','));
}

QString TdmReports::JahrgangsIDToInternKrz(const QString &jgListe)
{
    QStringList out;
    db::Query *q = QueryByName(QStringLiteral("qryJahrgaenge"));
    if (!openQuery(q))
        return QString();
    for (const QString &id : jgListe.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = id.trimmed().toInt(&ok);
        // Entries that are not numbers or have no matching year group are left out, so the result
        // can be shorter than the input. The order follows jgListe, not the table.
        if (ok && q->locate(QStringLiteral("ID"), n))
            out.append(q->fieldByName(QStringLiteral("InternKrz"))->asString());
    }
    return out.join(QLatin1Char(','));
}

QString TdmReports::Wiederholungen(int schuelerId)
{
    db::Query *q = QueryByName(QStringLiteral("qryWiederholteAbschnitte"));
    if (!m_holder->SetParamValues(q, LookupModule, {schuelerId}, true) || !q->isActive())
        return QString();
    QString out;
    for (q->first(); !q->eof(); q->next())
        out += SchuljahrText(q->fieldByName(QStringLiteral("Jahr"))->asInteger()) + QStringLiteral(": ") +
               q->fieldByName(QStringLiteral("ASDJahrgang"))->asString() + QStringLiteral("; ");
    // Removes the "; " after the last entry. With no repeated terms the text is empty, and chop
    // leaves it so.
    out.chop(2);
    return out;
}
