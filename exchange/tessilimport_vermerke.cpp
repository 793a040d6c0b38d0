// The remark kinds: notes on a student, the certificate remark of a term, the term's remarks on
// work and social behaviour, learning development and outside activities, and the learning
// remark of a subject. Their files hold head lines, each followed by a block of text lines; a
// block is written when its "</V>" line is read, under that line's savepoint.

#include <QDate>

#include "exchange/bemerkungsbloecke.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"

namespace tivermerke_detail {

// The head line a block belongs to, as it was read.
struct TKopf
{
    bool gueltig = false;
    int schueler = 0;
    QString nachname, vorname;
    int jahr = 0, abschnitt = 0;
    int fach = 0;
    QString art, datum; // notes
};

// Reads a remark file: `kopf` checks a head line of `felder` fields and fills the head (false
// drops the blocks that follow it); `schreiben` writes the text of a closed block for a valid
// head. A block before any valid head line, and one left open at the end, are dropped.
void bloeckeLesen(TTessilImport &imp, const QString &fn, int felder, const std::function<bool(TKopf &)> &kopf,
                  const std::function<bool(const TKopf &, const QStringList &)> &schreiben)
{
    importtext::TBemerkungsBlockLeser leser;
    TKopf aktuell;
    imp.ZeilenImportieren(fn, [&] {
        const QString &roh = imp.ImportListe().at(imp.Zeile() - 1);
        switch (leser.Zeile(roh)) {
        case importtext::TBemerkungsBlockLeser::Kopf:
            aktuell = TKopf();
            if (!imp.FeldAnzahlPruefen({felder}))
                return false;
            aktuell.nachname = imp.NameKlasseTrennen(imp.Feld(1));
            aktuell.vorname = imp.Feld(2);
            imp.PersonSetzen(aktuell.nachname, aktuell.vorname);
            aktuell.gueltig = kopf(aktuell);
            return aktuell.gueltig;
        case importtext::TBemerkungsBlockLeser::BlockAnfang:
        case importtext::TBemerkungsBlockLeser::Text:
            return true;
        case importtext::TBemerkungsBlockLeser::BlockEnde:
            if (!aktuell.gueltig)
                return true;
            imp.PersonSetzen(aktuell.nachname, aktuell.vorname);
            return schreiben(aktuell, leser.Zeilen());
        }
        return true;
    });
}

// Birth date and student of a head line; `meldenWieNotizen`: a failed lookup is reported as the
// notes report it, else with the lookup's own text (none when it gave none).
bool schuelerLesen(TTessilImport &imp, TKopf &k, bool meldenWieNotizen)
{
    QDate geb;
    if (!imp.GeburtsdatumPruefen(imp.Feld(3), geb))
        return false;
    k.schueler = imp.SchuelerIDErmitteln(imp.Feld(1), imp.Feld(2), geb);
    if (k.schueler >= 1)
        return true;
    if (meldenWieNotizen)
        imp.SchuelerFehlerMelden(k.schueler);
    else if (!imp.LetzteMeldung().isEmpty())
        imp.ZeilenMeldung(imp.LetzteMeldung());
    return false;
}

// School year (a whole number above 0) and section of fields 4 and 5.
bool jahrAbschnittLesen(TTessilImport &imp, TKopf &k)
{
    return importtext::GanzeZahl(imp.Feld(4), k.jahr) && importtext::GanzeZahl(imp.Feld(5), k.abschnitt) &&
           k.jahr > 0;
}

} // namespace tivermerke_detail

using tivermerke_detail::TKopf;

void TTessilImport::ImportiereSchuelerVermerke(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Vermerke"));
    auto notiz = [this](const TKopf &k, const QStringList &zeilen) {
        if (!SchuelerAendern)
            return true;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), k.schueler);
        const int art = KatalogIDErmitteln(QStringLiteral("K_Vermerkart"), k.art);
        if (art > 0)
            WertHinzu(QStringLiteral("VermerkArt_ID"), art);
        QDate d;
        if (DatumLesen(k.datum, d) && d >= QDate(1900, 1, 1) && d <= Heute().addDays(3650))
            WertHinzu(QStringLiteral("Datum"), d);
        if (!zeilen.isEmpty())
            WertHinzu(QStringLiteral("Bemerkung"), importtext::TBemerkungsBlockLeser::Bemerkung(zeilen));
        WertHinzu(QStringLiteral("AngelegtVon"), QStringLiteral("Import"));
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerVermerke"), &id);
    };
    // A file without any block holds head lines only: each one is a note without text.
    int blockform = -1;
    tivermerke_detail::bloeckeLesen(
        *this, fn, 5,
        [&](TKopf &k) {
            if (blockform < 0)
                blockform = importtext::TBemerkungsBlockLeser::HatBloecke(ImportListe()) ? 1 : 0;
            if (!tivermerke_detail::schuelerLesen(*this, k, true))
                return false;
            k.art = Feld(4);
            k.datum = Feld(5);
            return blockform == 1 || notiz(k, {});
        },
        notiz);
}

void TTessilImport::ImportiereSchuelerZeugnisBem(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Zeugnisbemerkungen"));
    tivermerke_detail::bloeckeLesen(
        *this, fn, 5,
        [this](TKopf &k) {
            return tivermerke_detail::schuelerLesen(*this, k, false) &&
                   tivermerke_detail::jahrAbschnittLesen(*this, k);
        },
        [this](const TKopf &k, const QStringList &zeilen) {
            if (zeilen.isEmpty())
                return true;
            const int abschnitt = LernabschnittSuchen(k.schueler, k.jahr, 999, k.abschnitt);
            if (abschnitt <= 0)
                return true;
            return Ausfuehren(
                QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=? where ID=?"),
                {importtext::TBemerkungsBlockLeser::Bemerkung(zeilen), abschnitt});
        });
}

void TTessilImport::ImportiereSchuelerPSFachBem(const QString &fn, const QString &spalte)
{
    // The column name goes into the statement: only the program's three.
    static const QStringList erlaubt = {QStringLiteral("ASV"), QStringLiteral("LELS"), QStringLiteral("AUE")};
    if (!erlaubt.contains(spalte))
        return;
    CaptionSetzen(QStringLiteral("Bemerkugen zu Lernabschnitten"));
    tivermerke_detail::bloeckeLesen(
        *this, fn, 5,
        [this](TKopf &k) {
            return tivermerke_detail::schuelerLesen(*this, k, false) &&
                   tivermerke_detail::jahrAbschnittLesen(*this, k);
        },
        [this, spalte](const TKopf &k, const QStringList &zeilen) {
            if (zeilen.isEmpty())
                return true;
            const int abschnitt = LernabschnittSuchen(k.schueler, k.jahr, 999, k.abschnitt);
            if (abschnitt <= 0)
                return true;
            const QString text = importtext::TBemerkungsBlockLeser::Bemerkung(zeilen);
            db::ResultSet rs;
            Abfrage(QStringLiteral("select ID from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {abschnitt},
                    rs);
            if (!rs.rows.isEmpty())
                return Ausfuehren(
                    QStringLiteral("update SchuelerLD_PSFachBem set %1=? where ID=?").arg(spalte),
                    {text, rs.rows.first().value(0)});
            return Ausfuehren(
                QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID,%1) values (?,?)").arg(spalte),
                {abschnitt, text});
        });
}

void TTessilImport::ImportiereSchuelerFachBem(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Fachbemerkungen"));
    tivermerke_detail::bloeckeLesen(
        *this, fn, 6,
        [this](TKopf &k) {
            if (!tivermerke_detail::schuelerLesen(*this, k, false) ||
                !tivermerke_detail::jahrAbschnittLesen(*this, k))
                return false;
            k.fach = qAbs(FachIDErmitteln(Feld(6)));
            return k.fach > 0;
        },
        [this](const TKopf &k, const QStringList &zeilen) {
            if (zeilen.isEmpty())
                return true;
            const int abschnitt = LernabschnittSuchen(k.schueler, k.jahr, 999, k.abschnitt);
            if (abschnitt <= 0)
                return true;
            db::ResultSet rs;
            Abfrage(QStringLiteral(
                        "select L.ID from SchuelerLeistungsdaten L where L.Abschnitt_ID=? and +L.Fach_ID=? "
                        "order by L.ID"),
                    {abschnitt, k.fach}, rs);
            if (rs.rows.isEmpty())
                return true;
            return Ausfuehren(
                QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"),
                {importtext::TBemerkungsBlockLeser::Bemerkung(zeilen), rs.rows.first().value(0)});
        });
}

namespace tivermerke_detail {
[[maybe_unused]] const bool kRegistriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerVermerke.dat"),
                                           &TTessilImport::ImportiereSchuelerVermerke);
    for (const QString &datei :
         {QStringLiteral("SchuelerZeugnisBem.dat"), QStringLiteral("SchuelerZeugnisBemerkungen.dat")})
        TTessilImport::DateiImportRegistrieren(
            datei, [](TTessilImport &imp, const QString &fn) { imp.ImportiereSchuelerZeugnisBem(fn); });
    for (const QString &spalte : {QStringLiteral("ASV"), QStringLiteral("LELS"), QStringLiteral("AUE")})
        TTessilImport::DateiImportRegistrieren(
            QStringLiteral("Schueler%1.dat").arg(spalte),
            [spalte](TTessilImport &imp, const QString &fn) { imp.ImportiereSchuelerPSFachBem(fn, spalte); });
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerFachBemerkungen.dat"),
                                           &TTessilImport::ImportiereSchuelerFachBem);
    return true;
}();
} // namespace tivermerke_detail
