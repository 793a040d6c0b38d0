// The term change of the report data module and the subject-group tables of the certificates.

#include "reports/fachgruppen.h"

#include <QDateTime>
#include <QVariant>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/zusatzreportdaten.h"
#include "signin/settings.h"
#include "students/dm2.h"

namespace reports {

const QStringList &FachgruppenNamen()
{
    static const QStringList namen = {
        QStringLiteral("Warnungen"),
        QStringLiteral("Nachpruefungen"),
        QStringLiteral("Prognose"),
        QStringLiteral("Allgemein"),
        QStringLiteral("Bereich_I"),
        QStringLiteral("Berufsbezug"),
        QStringLiteral("Bereich_II"),
        QStringLiteral("Diff"),
        QStringLiteral("Bereich_III_1"),
        QStringLiteral("Bereich_III_2"),
        QStringLiteral("Bereich_III_3"),
        QStringLiteral("Fremdsprachen"),
        QStringLiteral("Deutsch"),
        QStringLiteral("NW"),
        QStringLiteral("GL"),
        QStringLiteral("AL"),
        QStringLiteral("Kunst"),
        QStringLiteral("Sport"),
        QStringLiteral("Mathe"),
        QStringLiteral("WPU"),
        QStringLiteral("Reli"),
        QStringLiteral("ZUV"),
        QStringLiteral("AGK"),
        QStringLiteral("Sprache"),
        QStringLiteral("Sachunterricht"),
        QStringLiteral("Foerderunterricht"),
        QStringLiteral("MutterSprache"),
        QStringLiteral("WP1"),
        QStringLiteral("WP2"),
        QStringLiteral("Berufspraktikum"),
        QStringLiteral("AGGT"),
        QStringLiteral("Projektkurse"),
        QStringLiteral("Vertiefungskurse"),
        QStringLiteral("EGS"),
        QStringLiteral("Abschlussarbeit"),
        QStringLiteral("Projektarbeit"),
    };
    return namen;
}

const QList<FachgruppenFeld> &FachgruppenFelder()
{
    using T = db::FieldType;
    static const QList<FachgruppenFeld> felder = {
        {"ZeugnisBezeichnung", T::String, 130},
        {"Fach_ID", T::Integer, 0},
        {"Fachgruppe_ID", T::Integer, 0},
        {"Sortierung", T::Integer, 0},
        {"Fachgruppe", T::String, 80},
        {"NotenKrz", T::String, 2},
        {"NotenKrzQuartal", T::String, 2},
        {"Kursart", T::String, 20},
        {"NotenKlartext", T::String, 60},
        {"FachKrz", T::String, 20},
        {"LELS", T::WideMemo, 0},
        {"Fachlehrer", T::String, 10},
        {"UeZeugnisBezeichnung", T::String, 130},
        {"Hochrechnung", T::Integer, 0},
        {"AbschlussJahr", T::String, 2},
        {"VorherAbgeschl", T::String, 1},
        {"Gewichtung", T::Integer, 0},
        {"NotenPunkte", T::String, 3},
        {"KursBez", T::String, 128},
        {"IstSchriftlich", T::String, 1},
        {"IstSchriftlichBA", T::String, 1},
        {"FehlStd", T::Integer, 0},
        {"uFehlStd", T::Integer, 0},
        {"Lernfelder", T::WideMemo, 0},
        {"Wochenstunden", T::Integer, 0},
        {"NoteAbschlussBA", T::String, 2},
        {"Aufgabenfeld", T::String, 2},
        {"KursZeugnisBez", T::String, 130},
        {"Zusatzkraft", T::String, 10},
        {"GewichtungFHR", T::Integer, 0},
        {"GewichtungAB", T::Integer, 0},
        {"GewichtungBB", T::Integer, 0},
        {"SchriftlichAB", T::String, 1},
        {"SchriftlichBB", T::String, 1},
        {"GymOSFach", T::String, 1},
        {"IstFremdsprache", T::String, 1},
        {"Umfang", T::String, 1},
        {"StatistikKrz", T::String, 2},
    };
    return felder;
}

FachgruppenEinordnung FachgruppenEinordnen(const FachgruppenZeile &z)
{
    FachgruppenEinordnung e;
    const QString k = z.kursart.toUpper();
    const QString &g = z.schulform;
    const int f = z.fachgruppeId;
    auto in = [&e](const char *tabelle, const QString &text = {}, bool religion = false) {
        e.ziele.append({QLatin1String("md") + QLatin1String(tabelle), text, religion});
    };
    int c;
    if (k.startsWith(u"WP")) {
        if (k == u"WPII")
            c = 8;
        else if (g != u"GY")
            c = 8;
        else if (k == u"WPI" || k == u"WPIGY") {
            c = f / 100;
            in("WP1", QStringLiteral("WP1"));
        } else
            c = 8;
    } else if (k.startsWith(u"ZUV"))
        c = 10;
    else if (k.startsWith(u"AGK"))
        c = 11;
    else if (k == u"AGGT")
        c = 20;
    else if (k == u"FS3" || k == u"F3")
        c = 8;
    else
        c = f / 100;

    if (z.warnung)
        in("Warnungen", QStringLiteral("Warnungen"));
    if (z.nachpruefung)
        in("Nachpruefungen");
    if (k == u"VTF" || z.statistikKrz == u"VX")
        c = 21;
    if (k == u"PJK" || z.statistikKrz == u"PX")
        c = 22;
    if (k == u"EES" || k == u"EGS1" || k == u"EGSN")
        c = 23;
    if (!z.prognose.isEmpty())
        in("Prognose", QStringLiteral("Prognose"));

    e.kategorie = c;
    switch (c) {
    case 0: {
        int t = f / 10, u = f % 10;
        if (k == u"EWF" || k == u"EWFA" || k == u"EWBF") {
            t = 3;
            u = 0;
        }
        if (u == 0) {
            if (t == 1)
                in("Allgemein");
            else if (t == 2)
                in("Berufsbezug");
            else if (t == 3)
                in("Diff");
            else if (t == 4)
                in("Berufspraktikum");
        }
        break;
    }
    case 1:
        if ((f / 10) % 10 == 0)
            in("Fremdsprachen");
        else if ((f / 10) % 10 == 1)
            in("Deutsch");
        break;
    case 2:
        in("NW");
        break;
    case 3:
        in("GL");
        break;
    case 4:
        in("AL");
        break;
    case 5:
        in("Kunst");
        break;
    case 6:
        in("Sport");
        break;
    case 7:
        in("Mathe");
        break;
    case 8:
        in("WPU", QStringLiteral("Wahlpflichtunterricht"));
        if (k.left(3) == u"WP1" || k == u"WPI")
            in("WP1", QStringLiteral("WP1"));
        if (k.left(3) == u"WP2" || k == u"WPII")
            in("WP2", QStringLiteral("WP2"));
        break;
    case 9: {
        const bool zaehlt = z.statistikKrz != u"PP";
        if (g == u"BK") {
            in("Reli");
            in("Allgemein", {}, zaehlt);
        } else
            in("Reli", {}, zaehlt);
        break;
    }
    case 10:
        in("ZUV", QStringLiteral("Zusätzliche Unterrichtsveranstaltungen"));
        break;
    case 11:
        in("AGK", QStringLiteral("AngleichungsKurse"));
        break;
    case 12:
        in("Sprache");
        break;
    case 13:
        in("Sachunterricht");
        break;
    case 14:
        in("Foerderunterricht");
        break;
    case 15:
        in("MutterSprache");
        break;
    case 17:
        in("Abschlussarbeit");
        break;
    case 18:
        in("Projektarbeit");
        break;
    case 19:
        in("Informatik");
        break; // no such table: lands nowhere
    case 20:
        in("AGGT", QStringLiteral("Arbeitsgemeinschaften"));
        break;
    case 21:
        in("VertiefungsKurse", QStringLiteral("Vertiefungsfächer"));
        break;
    case 22:
        in("ProjektKurse", QStringLiteral("ProjektKurse"));
        break;
    case 23:
        in("EGS", QStringLiteral("ErgänzungsStunden"));
        break;
    default:
        break;
    }
    return e;
}

} // namespace reports

namespace {

const QString ModulDMR = QStringLiteral("DMR");

QString feldText(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

int feldZahl(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

QVariant feldWert(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asVariant() : QVariant();
}

bool setzen(db::Dataset *t, const char *name, const QVariant &v)
{
    db::Field *f = t->findField(QString::fromLatin1(name));
    return f && !db::isNullValue(v) ? f->setValue(v) : false;
}

} // namespace

void TdmReports::FachgruppenTabellenAnlegen()
{
    for (const QString &gruppe : reports::FachgruppenNamen()) {
        const QString name = QStringLiteral("md") + gruppe;
        if (FachgruppenTabelle(name))
            continue;
        auto t = std::make_unique<db::MemTable>();
        t->setObjectName(name);
        t->setProperty("Tag", 0);
        for (const reports::FachgruppenFeld &f : reports::FachgruppenFelder())
            t->addField(QString::fromLatin1(f.name), f.type, f.size);
        if (gruppe == u"Warnungen")
            t->addField(QStringLiteral("Warndatum"), db::FieldType::DateTime);
        else if (gruppe == u"Prognose")
            t->addField(QStringLiteral("Prognose"), db::FieldType::String, 1);
        if (db::DataSource *ds = DataSourceByName(QStringLiteral("ds") + gruppe))
            ds->setDataset(t.get());
        FachgruppenTabelleSetzen(name, t.get());
        m_gruppenTabellen[name.toLower()] = std::move(t);
    }
    // the fixed memory tables of this topic
    using T = db::FieldType;
    const struct
    {
        const char *table;
        QList<reports::FachgruppenFeld> fields;
    } feste[] = {
        {"mtblSchuelerZertifikate", {{"Kuerzel", T::String, 5}, {"Bezeichnung", T::String, 50}}},
        {"mdKlassenunterricht",
         {{"Fach", T::String, 10},
          {"Klasse", T::String, 10},
          {"WoStd", T::Float, 0},
          {"Schuelerzahl", T::Integer, 0}}},
        {"mdKursunterricht",
         {{"Kurs", T::String, 30},
          {"WochenStd", T::Float, 0},
          {"Eigenanteil", T::Integer, 0},
          {"Jahrgang", T::String, 20},
          {"Kursleiter", T::String, 10},
          {"KursGroesse", T::Integer, 0},
          {"Kursart", T::String, 10},
          {"LK1", T::Integer, 0},
          {"LK2", T::Integer, 0},
          {"AB3", T::Integer, 0},
          {"AB4", T::Integer, 0},
          {"GKS", T::Integer, 0},
          {"GKM", T::Integer, 0}}},
    };
    for (const auto &fest : feste) {
        db::MemTable *t = MemTableByName(QString::fromLatin1(fest.table));
        if (!t || t->fieldCount() > 0)
            continue;
        for (const reports::FachgruppenFeld &f : fest.fields)
            t->addField(QString::fromLatin1(f.name), f.type, f.size);
    }
    FMemtablesCreated = true;
}

void TdmReports::SpeichertabellenOeffnen()
{
    for (auto &[name, t] : m_memTables) {
        if (!t->isActive() && t->fieldCount() > 0)
            t->open();
    }
    for (auto &[name, t] : m_gruppenTabellen) {
        if (!t->isActive())
            t->open();
    }
}

void TdmReports::FachgruppenTabellenLeeren()
{
    SpeichertabellenOeffnen();
    for (auto &[name, t] : FFachgruppen) {
        if (t->property("Tag").toInt() == 0)
            t->emptyTable();
    }
}

void TdmReports::FachgruppenTabellenSortieren()
{
    for (auto &[name, t] : FFachgruppen) {
        if (t->property("Tag").toInt() == 0) {
            t->setSortOrder(QStringLiteral("Sortierung"));
            t->first();
        }
    }
}

bool TdmReports::FachgruppenTabelleAktiv() const
{
    for (const QString &gruppe : reports::FachgruppenNamen()) {
        if (IsActiveName(QStringLiteral("md") + gruppe))
            return true;
    }
    return false;
}

bool TdmReports::LeistungInFachgruppe(const QString &tabelle, const QString &gruppenText)
{
    db::MemTable *t = FachgruppenTabelle(tabelle);
    if (!t || !IsActiveDataset(t))
        return false;
    db::Query *l = QueryByName(QStringLiteral("qrySchuelerLeistungen"));
    const bool warnungen = tabelle.compare(u"mdWarnungen", Qt::CaseInsensitive) == 0;
    const QString note = feldText(l, "NotenKrz").trimmed();
    const bool alleFaecher = TessilSettings && TessilSettings->FAlleFaecherAufZeugnis;
    if (!warnungen && note.isEmpty() && !alleFaecher)
        return false;
    if (FNurFaecherMitAufsZeugnisFlag && feldText(l, "AufZeugnis") == u"-")
        return false;
    if (!t->isActive() && !t->open())
        return false;
    if (!t->append())
        return false;
    setzen(t, "ZeugnisBezeichnung", feldWert(l, "ZeugnisBez"));
    setzen(t, "StatistikKrz", feldWert(l, "StatistikKrz"));
    setzen(t, "Fach_ID", feldWert(l, "Fach_ID"));
    setzen(t, "UeZeugnisBezeichnung", feldWert(l, "UeZeugBez"));
    if (note.isEmpty()) {
        setzen(t, "NotenKrz", QStringLiteral("--"));
        setzen(t, "NotenKlartext", QString(20, QLatin1Char('-')));
    } else {
        setzen(t, "NotenKrz", feldWert(l, "NotenKrz"));
        setzen(t, "NotenKlartext", feldWert(l, "NotenLangbez"));
    }
    setzen(t, "NotenKrzQuartal", feldWert(l, "NotenKrzQuartal"));
    setzen(t, "Fachgruppe_ID", feldWert(l, "Fachgruppe_ID"));
    setzen(t, "Fachgruppe", gruppenText.isEmpty() ? feldWert(l, "Fachgruppe") : QVariant(gruppenText));
    setzen(t, "Sortierung", feldWert(l, "SortierungFG"));
    QString kursart = feldText(l, "Kursart");
    if ((FSchulform == u"H" || FSchulform == u"GE") && (kursart == u"E" || kursart == u"G"))
        kursart += QStringLiteral(" - Kurs");
    setzen(t, "Kursart", kursart);
    const std::pair<const char *, const char *> gleich[] = {
        {"FachKrz", "FachKrz"},
        {"LELS", "Lernentw"},
        {"Fachlehrer", "Fachlehrer"},
        {"VorherAbgeschl", "VorherAbgeschl"},
        {"Hochrechnung", "Hochrechnung"},
        {"AbschlussJahr", "AbschlussJahrgang"},
        {"NotenPunkte", "NotenPunkte"},
        {"KursBez", "KursBez"},
        {"IstSchriftlich", "IstSchriftlich"},
        {"IstSchriftlichBA", "IstSchriftlichBA"},
        {"FehlStd", "FehlStd"},
        {"uFehlStd", "uFehlStd"},
        {"Wochenstunden", "Wochenstunden"},
        {"Gewichtung", "Gewichtung"},
        {"NoteAbschlussBA", "NoteAbschlussBA"},
        {"Aufgabenfeld", "Aufgabenfeld"},
        {"KursZeugnisBez", "KursZeugnisBez"},
        {"Zusatzkraft", "Zusatzkraft"},
        {"Lernfelder", "Lernfelder"},
        {"IstFremdsprache", "IstFremdsprache"},
        {"Umfang", "Umfang"},
        {"GewichtungFHR", "GewichtungFHR"},
        {"GewichtungAB", "GewichtungAB"},
        {"GewichtungBB", "GewichtungBB"},
        {"SchriftlichAB", "SchriftlichAB"},
        {"SchriftlichBB", "SchriftlichBB"},
        {"GymOSFach", "GymOSFach"},
    };
    for (const auto &[ziel, quelle] : gleich)
        setzen(t, ziel, feldWert(l, quelle));
    if (warnungen)
        setzen(t, "Warndatum", feldWert(l, "Warndatum"));
    else if (tabelle.compare(u"mdPrognose", Qt::CaseInsensitive) == 0)
        setzen(t, "Prognose", feldWert(l, "Prognose"));
    if (!t->post()) {
        t->cancel();
        return false;
    }
    return true;
}

void TdmReports::ZertifikateLaden()
{
    db::MemTable *z = MemTableByName(QStringLiteral("mtblSchuelerZertifikate"));
    if (!z)
        return;
    if (!z->isActive() && !z->open())
        return;
    z->emptyTable();
    const QStringList codes =
        feldText(QueryByName(QStringLiteral("qrySchuelerLernabschnitte")), "Zertifikate")
            .split(QLatin1Char(';'));
    // the catalogue of the student detail module, or the table itself where that module is not made
    QHash<QString, QString> katalog;
    db::Dataset *kat = DM2 ? DM2->qryZertifikate : nullptr;
    if (kat && (kat->isActive() || kat->open())) {
        for (kat->first(); !kat->eof(); kat->next())
            katalog.insert(feldText(kat, "Kuerzel"), feldText(kat, "Bezeichnung"));
    } else {
        for (const QVariantList &row :
             adHoc(QStringLiteral("select Kuerzel, Bezeichnung from K_Zertifikate"), QVariantMap()))
            katalog.insert(row.value(0).toString(), row.value(1).toString());
    }
    for (const QString &code : codes) {
        if (code.isEmpty() || !katalog.contains(code))
            continue;
        z->appendRow({code, katalog.value(code)});
    }
    z->first();
}

bool TdmReports::setParams(const char *query, const QVariantList &values)
{
    db::Query *q = QueryByName(QString::fromLatin1(query));
    return q && m_holder->SetParamValues(q, ModulDMR, values, true);
}

void TdmReports::Abschnittswechsel(int laId)
{
    setParams("qrySchuelerLeistungsBem", {laId});
    for (const char *name : {"qrySchuelerFehlzeiten", "qryZuweisungen", "qrySchuelerLeistungsBem"}) {
        if (registriert(name))
            setParams(name, {laId});
    }
    if (ZusatzDaten) {
        if (ZusatzDaten->IstRegistriert(QStringLiteral("qryLA_FM")))
            ZusatzDaten->LernabschnittSetzen(laId);
        if (ZusatzDaten->IstRegistriert(QStringLiteral("mtAKF_ASV")))
            ZusatzDaten->AnkreuzFloskelnHolen(-1);
        if (ZusatzDaten->IstRegistriert(QStringLiteral("mtAKF_SONST")))
            ZusatzDaten->AnkreuzFloskelnHolen(-2);
        if (ZusatzDaten->IstRegistriert(QStringLiteral("qryAKF_Einstellungen")))
            ZusatzDaten->AnkreuzEinstellungenOeffnen();
    }
    if (JsonPipelines && JsonPipelines->HatPipelinesFuer(QStringLiteral("Schuelerlernabschnitt")) &&
        !AbschnittIDsJson.isEmpty()) {
        JsonPipelines->MasterWerteSetzen(QStringLiteral("Schuelerlernabschnitte"), AbschnittIDsJson);
        JsonPipelines->MasterGescrollt(QStringLiteral("Schuelerlernabschnitte"), laId, true);
    }
    if (registriert("mtblSchuelerZertifikate"))
        ZertifikateLaden();
    if (!registriert("qrySchuelerLeistungen") && !FachgruppenTabelleAktiv())
        return;

    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    if (la->isActive() && feldZahl(la, "ID") != laId)
        la->locate(QStringLiteral("ID"), laId);
    const bool termRow = la->isActive() && !la->isEmpty() && feldZahl(la, "ID") == laId;
    const QString jahrAbschnitt =
        termRow ? QStringLiteral("%1/%2").arg(feldZahl(la, "Jahr")).arg(feldZahl(la, "Abschnitt"))
                : QStringLiteral("0/0");
    if (ZeitLog)
        ZeitLog(QStringLiteral("Beginn Abschnittswechsel ") + jahrAbschnitt);

    db::Query *l = QueryByName(QStringLiteral("qrySchuelerLeistungen"));
    setParams("qrySchuelerLeistungen", {laId});
    FachgruppenTabellenLeeren();
    FReligionGesetzt = false;
    const QString g = AbschnittsSchulform(termRow ? feldText(la, "ASDSchulgliederung") : QString());
    const int np[] = {termRow ? feldZahl(la, "NPV_Fach_ID") : 0, termRow ? feldZahl(la, "NPBQ_Fach_ID") : 0,
                      termRow ? feldZahl(la, "NPAA_Fach_ID") : 0};
    if (l->isActive()) {
        l->disableControls();
        for (l->first(); !l->eof(); l->next()) {
            reports::FachgruppenZeile z;
            z.kursart = feldText(l, "Kursart");
            z.prognose = feldText(l, "Prognose");
            z.statistikKrz = feldText(l, "StatistikKrz");
            z.fachgruppeId = feldZahl(l, "Fachgruppe_ID");
            z.schulform = g;
            z.warnung = feldText(l, "Warnung") == u"+";
            const int fach = feldZahl(l, "Fach_ID");
            z.nachpruefung = fach != 0 && (fach == np[0] || fach == np[1] || fach == np[2]);
            for (const reports::FachgruppenZiel &ziel : reports::FachgruppenEinordnen(z).ziele) {
                const bool angefuegt = LeistungInFachgruppe(ziel.tabelle, ziel.gruppenText);
                if (ziel.zaehltAlsReligion && angefuegt)
                    FReligionGesetzt = true;
            }
        }
        l->first();
        l->enableControls();
    }
    if (!FReligionGesetzt && TessilSettings && TessilSettings->FReligionImmerAufZeugnis) {
        FachgruppenPlatzhalterAnfuegen(QStringLiteral("mdReli"), QStringLiteral("Religion"),
                                       QStringLiteral("Religionslehre"));
        FachgruppenPlatzhalterAnfuegen(QStringLiteral("mdAllgemein"),
                                       QStringLiteral("BerufsübergreifEnder Bereich"),
                                       QStringLiteral("Religionslehre"));
    }
    FachgruppenTabellenSortieren();
    if (ZeitLog)
        ZeitLog(QStringLiteral("Ende Abschnittswechsel ") + jahrAbschnitt);
}
