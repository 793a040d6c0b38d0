// The Abitur kind: one results row per student and one row per student and Abitur subject,
// each updated when it exists and inserted otherwise.

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>

#include "core/db/sqlupdins.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"

namespace tiabitur_detail {

enum class TArt { Text, Zahl, Dezimal };

struct TSpalte
{
    int feld;
    const char *name;
    TArt art;
};

// The results file from field 9 on. Latinum, KlLatinum, Graecum and Hebraicum (fields 19 to 22)
// have no column in the school database; the exporter writes "-" there.
const TSpalte kAbitur[] = {
    {9, "SummeGK", TArt::Zahl},
    {10, "SummeLK", TArt::Zahl},
    {11, "SummenOK", TArt::Zahl},
    {12, "GesamtPunktzahl", TArt::Zahl},
    {13, "Notensprung", TArt::Zahl},
    {14, "FehlendePunktzahl", TArt::Zahl},
    {15, "AnzRelLK", TArt::Zahl},
    {16, "AnzRelGK", TArt::Zahl},
    {17, "AnzRelOK", TArt::Zahl},
    {18, "AnzDefGK", TArt::Zahl},
    {23, "BLL_Art", TArt::Text},
    {24, "BLL_Punkte", TArt::Zahl},
    {25, "FS2_SekI_manuell", TArt::Text},
    {26, "Punktsumme_II", TArt::Zahl},
    {27, "Defizite_II", TArt::Zahl},
    {28, "LK_Defizite_II", TArt::Zahl},
    {29, "Thema_BLL", TArt::Text},
    {30, "Thema_PJK", TArt::Text},
    {31, "Punktsumme_I", TArt::Zahl},
    {32, "Defizite_I", TArt::Zahl},
    {33, "Kurse_I", TArt::Zahl},
    {34, "FA_Punkte", TArt::Zahl},
    {35, "FA_Fach", TArt::Text},
    {36, "AnzahlKurse_0", TArt::Zahl},
    {37, "Durchschnitt_I", TArt::Dezimal},
};

// The subjects file from field 5 on.
const TSpalte kAbiFaecher[] = {
    {5, "KursartAllg", TArt::Text},
    {6, "AbiFach", TArt::Text},
    {7, "P11_1", TArt::Text},
    {8, "S11_1", TArt::Text},
    {9, "P11_2", TArt::Text},
    {10, "S11_2", TArt::Text},
    {11, "P12_1", TArt::Text},
    {12, "R12_1", TArt::Text},
    {13, "S12_1", TArt::Text},
    {14, "P12_2", TArt::Text},
    {15, "R12_2", TArt::Text},
    {16, "S12_2", TArt::Text},
    {17, "P13_1", TArt::Text},
    {18, "R13_1", TArt::Text},
    {19, "S13_1", TArt::Text},
    {20, "P13_2", TArt::Text},
    {21, "R13_2", TArt::Text},
    {22, "S13_2", TArt::Text},
    {23, "Zulassung", TArt::Zahl},
    {24, "Durchschnitt", TArt::Dezimal},
    {25, "AbiPruefErgebnis", TArt::Zahl},
    {26, "Zwischenstand", TArt::Zahl},
    {27, "MdlPflichtPruefung", TArt::Text},
    {28, "MdlFreiwPruefung", TArt::Text},
    {29, "MdlPruefErgebnis", TArt::Zahl},
    {30, "MdlPruefFolge", TArt::Zahl},
    {31, "AbiErgebnis", TArt::Zahl},
    {32, "MdlBestPruefung", TArt::Text},
    {33, "W12_1", TArt::Text},
    {34, "W12_2", TArt::Text},
    {35, "W13_1", TArt::Text},
    {36, "W13_2", TArt::Text},
    {37, "FSortierung", TArt::Zahl},
    {38, "P_FA", TArt::Text},
    {39, "R_FA", TArt::Text},
};

// Adds the line's non-empty fields; a number column takes only a number (a decimal one with
// "," or "." as separator).
template <std::size_t N> void spaltenHinzu(TTessilImport &imp, TSQLUpdIns &b, const TSpalte (&spalten)[N])
{
    for (const TSpalte &s : spalten) {
        const QString wert = imp.Feld(s.feld);
        if (wert.isEmpty())
            continue;
        const QString name = QString::fromLatin1(s.name);
        bool ok = false;
        switch (s.art) {
        case TArt::Text:
            b.Add(name, wert);
            break;
        case TArt::Zahl: {
            int zahl = 0;
            if (importtext::GanzeZahl(wert, zahl))
                b.Add(name, zahl);
            break;
        }
        case TArt::Dezimal: {
            const double zahl = QString(wert).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                b.Add(name, zahl);
            break;
        }
        }
    }
}

// Name, birth date and student of the line; only with changes allowed does the line go on.
int schuelerLesen(TTessilImport &imp)
{
    imp.PersonSetzen(imp.NameKlasseTrennen(imp.Feld(1)), imp.Feld(2));
    QDate geb;
    if (!imp.GeburtsdatumPruefen(imp.Feld(3), geb))
        return 0;
    const int id = imp.SchuelerIDErmitteln(imp.Feld(1), imp.Feld(2), geb);
    if (id < 1) {
        imp.SchuelerFehlerMelden(id);
        return 0;
    }
    return imp.SchuelerAendern ? id : 0;
}

// Update first, insert when no row was there (`neu`: straight the insert, where the caller knows
// the update finds none); a failure is listed and drops the line.
bool ausfuehren(TTessilImport &imp, TSQLUpdIns &b, bool neu = false)
{
    if (!TransactionHandler)
        createTransactionHandler();
    b.DefaultMode = neu ? uiInsert : uiUnknown;
    if (b.Execute())
        return true;
    imp.ZeilenMeldung(QStringLiteral("##%1:").arg(b.ErrorMessage));
    if (!b.SQLText.isEmpty())
        imp.MeldungAnhaengen(b.SQLText);
    imp.ZeilenMeldung(QStringLiteral("Zeile %1 wurde nicht übernommen").arg(imp.Zeile()));
    return false;
}

void einrichten(TTessilImport &imp, TSQLUpdIns &b, const QString &tabelle)
{
    b.Reset();
    b.TableName = tabelle;
    b.setConnection(imp.Connection());
    b.DefaultMode = uiUnknown;
    b.IDField = QStringLiteral("ID");
}

} // namespace tiabitur_detail

void TTessilImport::ImportiereSchuelerAbitur(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Abiturdaten"));
    TSQLUpdIns b;
    ZeilenImportieren(fn, [&] {
        if (!FeldAnzahlPruefen({6, 8, 37}))
            return false;
        const int schueler = tiabitur_detail::schuelerLesen(*this);
        if (schueler < 1)
            return false;
        int jahr = 0, abschnitt = 0;
        if (!importtext::GanzeZahl(Feld(7), jahr))
            jahr = 0;
        if (!importtext::GanzeZahl(Feld(8), abschnitt))
            abschnitt = 2;
        const int sja = jahr == 0 ? -1 : AbschnittIDHolen(jahr, abschnitt);
        if (sja < 0) {
            ZeilenMeldung(QStringLiteral("Falsches Jahr/Abschnitt in Zeile %1").arg(Zeile()));
            return false;
        }
        tiabitur_detail::einrichten(*this, b, QStringLiteral("SchuelerAbitur"));
        b.setUpdateCondition(QStringLiteral("Schueler_ID=:Schueler"),
                             {{QStringLiteral("Schueler"), schueler}});
        b.AddIns(QStringLiteral("Schueler_ID"), schueler);
        const QString jn = QStringLiteral("JN"), pm = QStringLiteral("+-");
        b.Add(QStringLiteral("Zugelassen"), ZeichenZuordnen(Feld(4), jn, pm));
        b.Add(QStringLiteral("PruefungBestanden"), ZeichenZuordnen(Feld(5), jn, pm));
        b.Add(QStringLiteral("Note"), Feld(6));
        b.Add(QStringLiteral("Schuljahresabschnitts_ID"), sja);
        tiabitur_detail::spaltenHinzu(*this, b, tiabitur_detail::kAbitur);
        return tiabitur_detail::ausfuehren(*this, b);
    });
}

void TTessilImport::ImportiereSchuelerAbiFaecher(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Abiturfächer"));
    TSQLUpdIns b;
    // A student without subject rows when the kind first meets him has none but those its lines
    // insert: a subject's first line there needs no UPDATE that finds nothing (on MariaDB a
    // round trip per line).
    QHash<int, bool> ohneFaecher;
    QSet<QPair<int, int>> eingefuegt;   // student and subject rows this kind inserted
    QList<QPair<int, int>> eingefuegtInGruppe; // the running group's
    ZeilenImportieren(fn, [&] {
        if (!FeldAnzahlPruefen({39}))
            return false;
        const int schueler = tiabitur_detail::schuelerLesen(*this);
        if (schueler < 1)
            return false;
        if (Feld(4).isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlendes Fach").arg(Zeile()));
            return false;
        }
        const int fach = qAbs(FachIDErmitteln(Feld(4)));
        if (fach < 1) {
            ZeilenMeldung(QStringLiteral("Zeile %1, falsches Fach (%2)").arg(Zeile()).arg(Feld(4)));
            return false;
        }
        tiabitur_detail::einrichten(*this, b, QStringLiteral("SchuelerAbiFaecher"));
        b.setUpdateCondition(QStringLiteral("Schueler_ID=:Schueler and Fach_ID=:Fach"),
                             {{QStringLiteral("Schueler"), schueler}, {QStringLiteral("Fach"), fach}});
        b.AddIns(QStringLiteral("Schueler_ID"), schueler);
        b.AddIns(QStringLiteral("Fach_ID"), fach);
        b.AddIns(QStringLiteral("FachKrz"), Feld(4));
        tiabitur_detail::spaltenHinzu(*this, b, tiabitur_detail::kAbiFaecher);
        auto leer = ohneFaecher.constFind(schueler);
        if (leer == ohneFaecher.cend()) {
            db::ResultSet rs;
            const bool gelesen =
                Abfrage(SqlErsteZeilen(Connection()->kind(),
                                       QStringLiteral("select ID from SchuelerAbiFaecher where Schueler_ID=?")),
                        {schueler}, rs);
            leer = ohneFaecher.insert(schueler, gelesen && rs.rows.isEmpty());
        }
        const QPair<int, int> paar(schueler, fach);
        const bool neu = *leer && !eingefuegt.contains(paar);
        if (!tiabitur_detail::ausfuehren(*this, b, neu))
            return false;
        if (b.DefaultMode == uiInsert && !eingefuegt.contains(paar)) {
            eingefuegt.insert(paar);
            eingefuegtInGruppe << paar;
        }
        return true;
    },
    true, true, [&] {
        // The statement buffer is set up afresh for every line; the inserted pairs go back.
        eingefuegtInGruppe.clear();
        return std::function<void()>([&] {
            for (const QPair<int, int> &p : std::as_const(eingefuegtInGruppe))
                eingefuegt.remove(p);
            eingefuegtInGruppe.clear();
        });
    });
}

namespace tiabitur_detail {
[[maybe_unused]] const bool kRegistriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerAbitur.dat"),
                                           &TTessilImport::ImportiereSchuelerAbitur);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerAbiFaecher.dat"),
                                           &TTessilImport::ImportiereSchuelerAbiFaecher);
    return true;
}();
} // namespace tiabitur_detail
