// The smaller student-detail kinds and the school's own features: school and student features,
// consents, previous schools and absences.

#include "exchange/importtext.h"
#include "exchange/tessilimport.h"

namespace tessilimport_merkmale_detail {

bool zahlOderLeer(const QString &text, int &zahl)
{
    zahl = 0;
    return text.isEmpty() || importtext::GanzeZahl(text, zahl);
}

const bool registriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuleMerkmale.dat"),
                                           &TTessilImport::ImportiereSchuleMerkmale);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerMerkmale.dat"),
                                           &TTessilImport::ImportiereSchuelerMerkmale);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerDatenschutz.dat"),
                                           &TTessilImport::ImportiereSchuelerDatenschutz);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerBisherigeSchulen.dat"),
                                           &TTessilImport::ImportiereSchuelerBisherigeSchulen);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerFehlstunden.dat"),
                                           &TTessilImport::ImportiereSchuelerFehlstunden);
    return true;
}();

} // namespace tessilimport_merkmale_detail

void TTessilImport::ImportiereSchuleMerkmale(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Besondere Merkmale der Schule"));
    ZeilenImportieren(
        fn,
        [this] {
            if (!FeldAnzahlPruefen({1}))
                return false;
            if (Feld(1).isEmpty()) {
                ZeilenMeldung(QStringLiteral("Zeile %1, fehlendes Merkmal").arg(Zeile()));
                return false;
            }
            SchulMerkmalPruefen(Feld(1));
            return true;
        },
        false);
}

void TTessilImport::ImportiereSchuelerMerkmale(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Schüler-Merkmale"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({4}))
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        if (Feld(4).isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlendes Merkmal").arg(Zeile()));
            return false;
        }
        // A feature the school does not know (and the server's catalogue neither) would leave a
        // student feature without a feature: the message stands and no row is written.
        if (!SchulMerkmalPruefen(Feld(4)))
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        WertHinzu(QStringLiteral("Kurztext"), Feld(4));
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerMerkmale"), &id);
    });
}

void TTessilImport::ImportiereSchuelerDatenschutz(const QString &fn)
{
    CaptionSetzen(QStringLiteral("DSGVO-Einwilligungen"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({6}))
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        const QString bezeichnung = Feld(4);
        if (bezeichnung.isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlende Einwilligung").arg(Zeile()));
            return false;
        }
        const int einwilligung = KatalogIDErmitteln(QStringLiteral("K_Datenschutz"), bezeichnung);
        if (einwilligung < 1) {
            ZeilenMeldung(QStringLiteral("Zeile %1, falsche Einwilligung").arg(Zeile()));
            return false;
        }
        db::ResultSet rs;
        Abfrage(QStringLiteral("select Schueler_ID from SchuelerDatenschutz where Schueler_ID=? and Datenschutz_ID=?"),
                {schueler, einwilligung}, rs);
        if (rs.rows.isEmpty()) {
            // Consent rows are never created here; the catalogue row the line made stays.
            ZeilenMeldung(QStringLiteral("Zeile %1, Einwilligung \"%2\" nicht bei \"%3, %4\" gefunden")
                              .arg(Zeile())
                              .arg(bezeichnung, NameKlasseTrennen(Feld(1)), Feld(2)));
            return true;
        }
        const QString status = Feld(5).compare(QStringLiteral("J"), Qt::CaseInsensitive) == 0 ? QStringLiteral("+")
                                                                                            : QStringLiteral("-");
        const int abgefragt = Feld(6).compare(QStringLiteral("J"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        PufferLeeren();
        WertHinzu(QStringLiteral("Status"), status);
        WertHinzu(QStringLiteral("Abgefragt"), abgefragt);
        return PufferAendern(QStringLiteral("SchuelerDatenschutz"), QStringLiteral("Schueler_ID=? and Datenschutz_ID=?"),
                             {schueler, einwilligung});
    });
}

void TTessilImport::ImportiereSchuelerBisherigeSchulen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Bisher besuchte Schulen"));
    ZeilenImportieren(fn, [this] {
        if (!FeldAnzahlPruefen({14}))
            return false;
        const int schueler = SchuelerDerZeile();
        if (schueler < 1 || !SchuelerAendern)
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        TextWertHinzu(QStringLiteral("AbgangsSchulform"), Feld(4), 2);
        const QString schule = Feld(5).left(100);
        WertHinzu(QStringLiteral("AbgangsSchule"), schule);
        TextWertHinzu(QStringLiteral("AbgangsSchuleAnschr"), Feld(6), 100);
        QString nr = Feld(7).left(6);
        if (!nr.isEmpty() && SchulnummerPruefen(nr))
            WertHinzu(QStringLiteral("AbgangsSchulNr"), nr);
        TextWertHinzu(QStringLiteral("AbgangsBeschreibung"), Feld(8), 200);
        TextWertHinzu(QStringLiteral("BemerkungIntern"), Feld(9), 30);
        TextWertHinzu(QStringLiteral("LSVersetzung"), Feld(10), 2);
        const QString art = QStringLiteral("Bisher besuchte Schulen");
        DatumsfeldHinzu(art, QStringLiteral("LSBeginnDatum"), Feld(11), QStringLiteral("Datum von"));
        DatumsfeldHinzu(art, QStringLiteral("LSSchulEntlassDatum"), Feld(12), QStringLiteral("Datum bis"));
        TextWertHinzu(QStringLiteral("LSBeginnJahrgang"), Feld(13), 2);
        TextWertHinzu(QStringLiteral("LSJahrgang"), Feld(14), 2);
        // A line replaces the student's earlier entry of the same school.
        if (!schule.isEmpty() &&
            !Ausfuehren(QStringLiteral("delete from SchuelerAbgaenge where Schueler_ID=? and AbgangsSchule=?"),
                        {schueler, schule}))
            return false;
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerAbgaenge"), &id);
    });
}

int TTessilImport::FehlstundeSuchen(int abschnittID, int fachID, int vonStd, int anzahl, int bisStd,
                                    const QDate &datum)
{
    // Dates compared as dates: SQLite may hold them with a time.
    QString sql = QStringLiteral("select ID from SchuelerFehlstunden where Abschnitt_ID=? and date(Datum)=?");
    QVariantList werte{abschnittID, datum.toString(Qt::ISODate)};
    if (vonStd > 0 && bisStd > 0) {
        // Overlapping lessons, also a range that lies inside the stored one (else a second
        // import of "4-4" after "1-6" of the same day adds a row).
        sql += QStringLiteral(" and ( ( VonStd between ? and ? ) or ( BisStd between ? and ? ) or ( VonStd<=? and "
                              "BisStd>=? ) )");
        werte << vonStd << bisStd << vonStd << bisStd << vonStd << bisStd;
    } else if (fachID > 0) {
        sql += QStringLiteral(" and +Fach_ID=? and FehlStd=?"); // the term record's rows (see TFachPruefer)
        werte << fachID << anzahl;
    } else {
        sql += QStringLiteral(" and +Fach_ID is null and FehlStd=?");
        werte << anzahl;
    }
    sql += QStringLiteral(" order by ID");
    db::ResultSet rs;
    Abfrage(sql, werte, rs);
    return rs.rows.isEmpty() ? -1 : rs.rows.first().value(0).toInt();
}

void TTessilImport::ImportiereSchuelerFehlstunden(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Fehlzeiten"));
    // The students found so far by the line's name, first name, birth date, class and term: an absence
    // of an earlier term is looked up through that term's class, which costs two searches by name.
    struct Vorige
    {
        QHash<QString, int> schueler;
        QSet<QString> ohneKlassentreffer;           // name, first name and birth date with a class the lookup did not find
        QHash<QString, QList<int>> klassenSchueler; // students by name, first name and class
        QSet<QString> gelesenKlassen;               // SQLite: classes whose students are all in klassenSchueler
    };
    auto vorige = std::make_shared<Vorige>();
    // The students of that name who were in the class in any term.
    auto klassenSchueler = [this, vorige](const QString &name, const QString &vorname, const QString &klasse) {
        const QString schluessel = QStringList{name, vorname, klasse}.join(QChar(0x1f));
        if (const auto it = vorige->klassenSchueler.constFind(schluessel); it != vorige->klassenSchueler.cend())
            return *it;
        if (FCon && FCon->kind() == db::DriverKind::SQLite) {
            // SQLite compares names exactly: the class's students are read once, for every name of
            // the class (MariaDB's collations compare otherwise and keep the look-up per name).
            if (vorige->gelesenKlassen.contains(klasse))
                return QList<int>();
            db::ResultSet rs;
            Abfrage(QStringLiteral("select distinct S.ID, S.Name, S.Vorname from Klassen K cross join "
                                   "SchuelerLernabschnittsdaten A on A.Klassen_ID=K.ID cross join Schueler S on "
                                   "S.ID=A.Schueler_ID where upper(K.Klasse)=upper(?) and S.Geloescht=?"),
                    {klasse, QStringLiteral("-")}, rs);
            vorige->gelesenKlassen.insert(klasse);
            for (const auto &r : rs.rows) {
                QList<int> &ids = vorige->klassenSchueler[QStringList{r.value(1).toString(), r.value(2).toString(),
                                                                      klasse}
                                                              .join(QChar(0x1f))];
                if (!ids.contains(r.value(0).toInt()))
                    ids << r.value(0).toInt();
            }
            return vorige->klassenSchueler.value(schluessel);
        }
        db::ResultSet rs;
        // From the classes of that name to their records: no index serves the student's name, and
        // SQLite would otherwise search every student (CROSS JOIN keeps its order).
        Abfrage(QStringLiteral("select distinct S.ID from Klassen K cross join SchuelerLernabschnittsdaten A on "
                               "A.Klassen_ID=K.ID cross join Schueler S on S.ID=A.Schueler_ID where S.Name=? and "
                               "S.Vorname=? and upper(K.Klasse)=upper(?) and S.Geloescht=?"),
                {name, vorname, klasse, QStringLiteral("-")}, rs);
        QList<int> ids;
        for (const auto &r : rs.rows)
            ids << r.value(0).toInt();
        vorige->klassenSchueler.insert(schluessel, ids);
        return ids;
    };
    auto abschnittOhneKlasse = [this](int schueler, const QString &jahr, const QString &abschnitt) {
        db::ResultSet rs;
        Abfrage(QStringLiteral("select A.ID from SchuelerLernabschnittsdaten A join Schuljahresabschnitte T on "
                               "T.ID=A.Schuljahresabschnitts_ID where A.Schueler_ID=? and T.Jahr=? and T.Abschnitt=? "
                               "and A.Klassen_ID is null"),
                {schueler, jahr.toInt(), abschnitt.toInt()}, rs);
        return !rs.rows.isEmpty();
    };
    ZeilenImportieren(fn, [this, vorige, klassenSchueler, abschnittOhneKlasse] {
        if (FeldAnzahl() < 12)
            return FeldAnzahlPruefen({});
        // Field 1 may carry the exporter's class suffix; it names the class when field 4 is empty.
        const QString name = NameKlasseTrennen(Feld(1));
        const QString klasse = Feld(4).isEmpty() ? KlassenIdent() : Feld(4);
        const QString vorname = Feld(2);
        PersonSetzen(name, vorname);
        QDate geb;
        if (!Feld(3).isEmpty() && !GeburtsdatumPruefen(Feld(3), geb))
            return false;
        if (name.isEmpty() || vorname.isEmpty() || (Feld(3).isEmpty() && klasse.isEmpty())) {
            ZeilenMeldung(
                QStringLiteral("Zeile %1, ungenügende Angaben zur Identifikation des Schülers").arg(Zeile()));
            return false;
        }
        const QString schluessel = QStringList{name, vorname, Feld(3), klasse, Feld(5), Feld(6)}.join(QChar(0x1f));
        int schueler = vorige->schueler.value(schluessel);
        if (schueler > 0) {
            // found by an earlier line
        } else if (geb.isValid()) {
            const QString mitKlasse = QStringList{name, vorname, Feld(3), klasse}.join(QChar(0x1f));
            if (klasse.isEmpty() || !vorige->ohneKlassentreffer.contains(mitKlasse))
                schueler =
                    SchuelerIDErmitteln(klasse.isEmpty() ? name : name + QLatin1Char('#') + klasse, vorname, geb);
            if (schueler == 0 && !klasse.isEmpty())
                vorige->ohneKlassentreffer.insert(mitKlasse);
            // The class is that of the absence's term, which need not be the current one: the
            // student of name and birth date is taken when one of the records carries the class.
            // A record of an earlier term without class (classes of other terms are not in the
            // files) is taken as well.
            if (schueler == 0 && !klasse.isEmpty()) {
                const int ohneKlasse = SchuelerIDErmitteln(name, vorname, geb);
                if (ohneKlasse > 0 && (klassenSchueler(name, vorname, klasse).contains(ohneKlasse) ||
                                       abschnittOhneKlasse(ohneKlasse, Feld(5), Feld(6))))
                    schueler = ohneKlasse;
            }
        } else {
            // Without birth date: surname, first name and a class the student was in.
            const QList<int> ids = klassenSchueler(name, vorname, klasse);
            schueler = ids.size() == 1 ? ids.first() : (ids.isEmpty() ? 0 : -1);
        }
        if (schueler > 0)
            vorige->schueler.insert(schluessel, schueler);
        if (schueler < 1) {
            SchuelerFehlerMelden(schueler);
            return false;
        }
        int jahr = 0, abschnitt = 0;
        if (!importtext::GanzeZahl(Feld(5), jahr) || !importtext::GanzeZahl(Feld(6), abschnitt)) {
            ZeilenMeldung(QStringLiteral("Zeile %1, falsches Jahr (%2) oder Abschnitt (%3)")
                              .arg(Zeile())
                              .arg(Feld(5), Feld(6)));
            return false;
        }
        const int lernabschnitt = LernabschnittSuchen(schueler, jahr, 999, abschnitt);
        if (lernabschnitt < 1) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlender Lernabschnitt").arg(Zeile()));
            return false;
        }
        QDate datum;
        if (!DatumLesen(Feld(7), datum) || datum < QDate(1900, 1, 1) || datum > Heute()) {
            ZeilenMeldung(QStringLiteral("Falsches Datum (%1) in Zeile %2").arg(Feld(7)).arg(Zeile()));
            return false;
        }
        int fach = 0;
        if (!Feld(8).isEmpty()) {
            fach = qAbs(FachIDErmitteln(Feld(8)));
            if (fach < 1) {
                ZeilenMeldung(QStringLiteral("Zeile %1, falsches Fach (%2)").arg(Zeile()).arg(Feld(8)));
                return false;
            }
        }
        int von = 0, bis = 0, anzahl = 0;
        if (!tessilimport_merkmale_detail::zahlOderLeer(Feld(9), von)) {
            ZeilenMeldung(QStringLiteral("Falscher Wert \"Von-Std.\" (%1) in Zeile %2").arg(Feld(9)).arg(Zeile()));
            return false;
        }
        if (!tessilimport_merkmale_detail::zahlOderLeer(Feld(10), bis)) {
            ZeilenMeldung(QStringLiteral("Falscher Wert \"Bis-Std.\" (%1) in Zeile %2").arg(Feld(10)).arg(Zeile()));
            return false;
        }
        if (!tessilimport_merkmale_detail::zahlOderLeer(Feld(11), anzahl)) {
            ZeilenMeldung(
                QStringLiteral("Falscher Wert \"Fehlstunden-Anzahl\" (%1) in Zeile %2").arg(Feld(11)).arg(Zeile()));
            return false;
        }
        const QString entschuldigt =
            ZeichenZuordnen(Feld(12).isEmpty() ? QStringLiteral("J") : Feld(12), QStringLiteral("JN"),
                            QStringLiteral("+-"));
        int lehrer = 0;
        if (!Feld(13).isEmpty()) {
            lehrer = LehrerKuerzelIDErmitteln(Feld(13));
            if (lehrer == 0) {
                ZeilenMeldung(QStringLiteral("Zeile %1, falsche Lehrkraft (%2)").arg(Zeile()).arg(Feld(13)));
                return false;
            }
        }
        if (von == 0 && bis == 0 && anzahl == 0) {
            ZeilenMeldung(QStringLiteral("Zeile %1, unzureichende Angaben").arg(Zeile()));
            return false;
        }
        if (von > 0 && bis > 0) {
            if (bis < von) {
                ZeilenMeldung(QStringLiteral("Zeile %1, falsche Angaben").arg(Zeile()));
                return false;
            }
            anzahl = bis - von + 1;
        }
        const int vorhanden = FehlstundeSuchen(lernabschnitt, fach, von, anzahl, bis, datum);
        if (vorhanden > 0 && !SchuelerAendern)
            return false;
        PufferLeeren();
        if (vorhanden <= 0) {
            WertHinzu(QStringLiteral("Abschnitt_ID"), lernabschnitt);
            WertHinzu(QStringLiteral("Datum"), datum);
        }
        if (fach > 0)
            WertHinzu(QStringLiteral("Fach_ID"), fach);
        if (von > 0)
            WertHinzu(QStringLiteral("VonStd"), von);
        if (bis > 0)
            WertHinzu(QStringLiteral("BisStd"), bis);
        WertHinzu(QStringLiteral("FehlStd"), anzahl);
        if (!entschuldigt.isEmpty())
            WertHinzu(QStringLiteral("Entschuldigt"), entschuldigt);
        else if (vorhanden > 0)
            NullHinzu(QStringLiteral("Entschuldigt"));
        if (lehrer > 0)
            WertHinzu(QStringLiteral("Lehrer_ID"), lehrer);
        const FehlerForm form(*this, ffInZeile);
        if (vorhanden > 0)
            return PufferAendern(QStringLiteral("SchuelerFehlstunden"), QStringLiteral("ID=?"), {vorhanden});
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerFehlstunden"), &id);
    },
    true, true, OhneEigenenZustand()); // `vorige` holds students and classes, which absences leave as they are
}
