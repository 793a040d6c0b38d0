/*
 * Keeps the program's settings in one global object and moves them between its fields and their
 * stores: the server for application and user keys, the school database, the administrator's INI
 * file and the registry. Tables tie keys to a field and a default; loading and saving walk the
 * same tables, while keys with conditions are handled one by one between them. Load comes first,
 * since it fetches the school type and the mail defaults on which the application keys depend. The
 * user keys follow, because the quick-access buttons are read only when an application key allows
 * them.
 */
#include "signin/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <variant>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "core/util/fileutils.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "signin/adminini.h"
#include "signin/mtnuser.h"
#include "signin/printbuttons.h"
#include "ui/msgdialog.h"
#include "core/util/startmodules.h"

// Null before createTessilSettings and after destroyTessilSettings, so code that may run outside
// that span tests it first.
TTessilSettings *TessilSettings = nullptr;

// A second call returns the existing object, so values already loaded are not lost.
TTessilSettings *createTessilSettings()
{
    if (!TessilSettings)
        TessilSettings = new TTessilSettings;
    return TessilSettings;
}

void destroyTessilSettings()
{
    delete TessilSettings;
    // Reset so that later readers find null instead of a dangling pointer, and a new object can be
    // created.
    TessilSettings = nullptr;
}

TESSIL_START_MODULE("Unit_TessilSettings", [] { createTessilSettings(); }, destroyTessilSettings);

namespace {

// One key of a scope: its field and its default.
struct KeyDef
{
    QString key;
    // Points into the settings object for which the table was built, so a table must not outlive
    // it. The pointer's type also selects how readKey and encodeKey convert the value.
    std::variant<bool *, int *, qint64 *, QString *> field;
    QVariant defaultValue;
};

// Either separator counts as an ending, so "C:\S\" stays as it is and "C:\S" becomes "C:\S/".
QString withDelimiter(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

QString withoutDelimiter(QString folder)
{
    // A lone separator is kept, since removing it would turn the root into an empty path; "data//"
    // becomes "data".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString stripEnclosing(QString text, QChar quote)
{
    // At most two enclosing pairs are removed, so ""x"" gives x. The length test keeps a single
    // quote character from serving as both the opening and the closing one.
    for (int i = 0; i < 2; ++i) {
        if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote))
            text = text.mid(1, text.size() - 2);
        else
            break;
    }
    return text;
}

} // namespace

bool TTessilSettings::decodeBool(const QString &stored, bool defaultValue)
{
    if (stored.isEmpty())
        return defaultValue;
    // Only "1" means true. Other text that is not empty, "true" included, means false and does not
    // fall back to the default.
    return stored == QLatin1String("1");
}

qint64 TTessilSettings::decodeInt(const QString &stored, qint64 defaultValue)
{
    if (stored.isEmpty())
        return defaultValue;
    bool ok = false;
    const qint64 v = stored.trimmed().toLongLong(&ok);
    // " 12 " gives 12, while text that is no number, or one beyond 64 bits, gives the default
    // rather than 0.
    return ok ? v : defaultValue;
}

QString TTessilSettings::decodeText(const QString &stored, const QString &defaultValue)
{
    // An emptied text field cannot be told from a missing key: at the next loading it takes its
    // default again.
    return stored.isEmpty() ? defaultValue : stored;
}

QString TTessilSettings::NormaliseDateimaske(const QString &mask)
{
    // Double quotes go before single ones, so a mask stored as "'x'" loses both kinds.
    QString m = stripEnclosing(mask, QLatin1Char('"'));
    m = stripEnclosing(m, QLatin1Char('\''));
    // Brings two longer spellings of the name part to the one tag "<nvgd>": "<n>, <v>, <gd>\<f>"
    // becomes "<nvgd>\<f>". For each spelling the first occurrence is replaced.
    for (const QString &from : {QStringLiteral("<n>, <v>, <gd>"), QStringLiteral("<nv>, <gd>")}) {
        const int i = m.indexOf(from);
        if (i >= 0)
            m.replace(i, from.size(), QStringLiteral("<nvgd>"));
    }
    return m;
}

TTessilSettings::TTessilSettings() : m_memini(std::make_unique<util::IniFile>())
{
    FMahnOptionen.Init();
    FReportOptionen.ReportVerwaltung = 83;
    // The installation's ADMIN.INI gives the first two values; Admin.ini of the administrator
    // folder replaces them at sign-in.
    const util::IniFile adminIni(util::AdminIniPath(util::GetExeDir()));
    FStatistikNachfragen = adminIni.readBool(QStringLiteral("Statistik"), QStringLiteral("Testmodus"), false);
    FReloadPrinters =
        adminIni.readBool(QStringLiteral("Reports"), QStringLiteral("DruckerDynamischLaden"), false);
}

TTessilSettings::~TTessilSettings() = default;

// A handler set on this object takes precedence over the global one. Both may be null, so callers
// test the result before using it.
rest::TTessilRESTHandler *TTessilSettings::rest() const
{
    return m_rest ? m_rest : rest::RESTHandler;
}

TAdminIniReader *TTessilSettings::adminIni() const
{
    return m_adminIni ? m_adminIni : AdminIniReader;
}

QString TTessilSettings::appValue(const QString &key, bool *found)
{
    QString value;
    bool ok = rest() && rest()->AppKonfigurationLaden(key, value);
    if (found)
        *found = ok && !value.isEmpty();
    // A failed request and a missing value both come back as empty text, which the decode
    // functions turn into the default. A caller that must tell whether a value was stored passes
    // found.
    return ok ? value : QString();
}

QString TTessilSettings::userValue(const QString &key)
{
    QString value;
    if (rest() && rest()->BenutzerKonfigurationLaden(key, value))
        return value;
    return QString();
}

// Fills the settings in a fixed order: server configuration, school data, administrator's INI
// file, application keys, password rules. Only a missing server client or its failed loading gives
// false; without an open database the school fields keep their values and the rest is still
// loaded.
bool TTessilSettings::Load(db::Connection *acon)
{
    // A null argument keeps the connection given earlier, so Load can be repeated without passing
    // it again.
    if (acon)
        FConnection = acon;
    if (!rest() || !rest()->KonfigurationLadenIntern())
        return false;
    if (FConnection && FConnection->isOpen()) {
        db::ResultSet rows;
        if (FConnection->select(
                QStringLiteral("select Schulnr, SchulformKrz, TeamTeaching from EigeneSchule"), rows) &&
            !rows.rows.isEmpty()) {
            const QVariantList &r = rows.rows.first();
            FSchulnr = r.value(0).toInt();
            FSchulformKrz = r.value(1).toString();
            FSchulOptionen.TeamTeachingBeiSchuldaten = r.value(2).toString();
        }
        // Has to come after the first query, which supplies FSchulformKrz;
        // ApplikationsKonfigurationLaden tests the same field further on.
        if (FSchulformKrz == QLatin1String("G")) {
            db::ResultSet k;
            if (FConnection->select(QStringLiteral("select BezeichnungSONST, TextStufe5 from K_Ankreuzdaten"),
                                    k) &&
                !k.rows.isEmpty()) {
                // The columns follow the select list: 0 is BezeichnungSONST, 1 is TextStufe5. A
                // text in TextStufe5 is what switches the fifth level on.
                FAnkreuzstufe5 = !k.rows.first().value(1).toString().isEmpty();
                FAnkreuzSONST = k.rows.first().value(0).toString();
            }
            if (FAnkreuzSONST.isEmpty())
                FAnkreuzSONST = QStringLiteral("Sonstiges");
        }
    }
    QString folder = util::CmdLineSwitchValue(QStringLiteral("-ADMINDIR:"));
    // A switch that is missing, or that names no existing folder, falls back to the program's own
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = util::GetExeDir();
    // Must run before ApplikationsKonfigurationLaden, which decides by DefaultSMTPServer where the
    // mail settings come from. Without a reader the two values from the constructor stay in force.
    if (TAdminIniReader *ini = adminIni()) {
        ini->Connect(folder);
        const QString email = QStringLiteral("EMail");
        FEmailDaten.DefaultSMTPServer = ini->ReadString(email, QStringLiteral("SMTPServer"), QString());
        FEmailDaten.DefaultSMTPPort = ini->ReadInteger(email, QStringLiteral("SMTPPort"), 0);
        FEmailDaten.SMTP_Login = ini->ReadBool(email, QStringLiteral("SMTPLogin"), true);
        FEmailDaten.SMTPSSL = ini->ReadBool(email, QStringLiteral("SMTPSSL"), false);
        FEmailDaten.SMTPStartTLS = ini->ReadBool(email, QStringLiteral("SMTPStartTLS"), false);
        FEmailDaten.MaxEmails = ini->ReadInteger(email, QStringLiteral("MaxEmails"), 0);
        FStatistikNachfragen = ini->ReadBool(QStringLiteral("Statistik"), QStringLiteral("Testmodus"), false);
        FReloadPrinters =
            ini->ReadBool(QStringLiteral("Reports"), QStringLiteral("DruckerDynamischLaden"), false);
    }
    FVerzeichnisAuswaehlbar = true;
    ApplikationsKonfigurationLaden();
    // The school's password rules hold from the sign-in on, not only after the options are saved.
    if (TMtnUser *u = user())
        KennwortRegelnUebergeben(*u);
    return true;
}

// Copies the two limits, so a user object learns of later changes only by another call.
void TTessilSettings::KennwortRegelnUebergeben(TMtnUser &u) const
{
    u.setMinLengthPW(FKennwortLaenge);
    u.setMinQualityPW(FKennwortKomplexitaet);
}

TMtnUser *TTessilSettings::user() const
{
    return m_user ? m_user : MtnUser;
}

namespace {

// This table and the ones below serve loading and saving alike: a plain setting added to one of
// them is read and written without further code. The field's type must be one that KeyDef can
// point to.
QList<KeyDef> appKeysFirst(TTessilSettings &s)
{
    // Keys in their order of writing up to the e-mail block.
    return {
        {QStringLiteral("NichtGemahnte5Ignorieren"), &s.FIgnNichtGemahnte5, true},
        {QStringLiteral("AllowGridLayout"), &s.FAllowGridLayout, true},
        {QStringLiteral("SchuljahrWarnen"), &s.FSchuljahrWarnen, true},
        {QStringLiteral("StaatAdjektiv"), &s.FStaatAdjektiv, false},
        {QStringLiteral("Dokumentenverwaltung"), &s.FReportOptionen.DokumentenVerwaltung, false},
        {QStringLiteral("DoppelteFaecherVermeiden"), &s.FDoppelteFaecherVermeiden, true},
    };
}

QList<KeyDef> appKeysMiddle(TTessilSettings &s)
{
    return {
        {QStringLiteral("TelefonNummernErgaenzen"), &s.FTelNrErgaenzen, true},
        {QStringLiteral("AbgeschlFaecherNurNumerisch"), &s.FAbgeschlFaecherNurNumerisch, true},
        {QStringLiteral("EMail_BCC"), &s.FEmailDaten.UseBCC, true},
        {QStringLiteral("ZeigeGewichtung"), &s.FZeigeGewichtung, true},
        {QStringLiteral("GeburtsortUebernehmen"), &s.FGeburtsortUebernehmen, false},
        {QStringLiteral("NoteneingabeAlleBeteiligten"), &s.FNoteneingabeAlle, false},
        {QStringLiteral("WiedervorlageStart"), &s.FWiedervorlageOptionen.BeiProgrammstart, false},
        {QStringLiteral("WV_ErledigtTage"), &s.FWiedervorlageOptionen.ErledigtTage, 7},
        {QStringLiteral("WV_UeberfaelligTage"), &s.FWiedervorlageOptionen.UeberfaelligTage, 14},
        {QStringLiteral("ExterneWieAktive"), &s.FExterneWieAktive, false},
        {QStringLiteral("DatumPruefen"), &s.FDateCheck, false},
        {QStringLiteral("ErweiterteNoten"), &s.FErwNotenSI, false},
    };
}

QList<KeyDef> appKeysAfterFachMemo(TTessilSettings &s)
{
    return {
        {QStringLiteral("MaxPixelFoto"), &s.FMaxPixelFoto, 160},
        {QStringLiteral("DropDownAnzahl"), &s.FDropDownAnzahl, 15},
        {QStringLiteral("FehlzeitenBerechnungsmodus"), &s.FFehlzeitenBerechnungsmodus, 2},
        {QStringLiteral("FehlzeitenBerechnungsmodusS2"), &s.FFehlzeitenBerechnungsmodusS2, 0},
        {QStringLiteral("QuartalsNotenZeigen"), &s.FQuartalsnotenZeigen, false},
        {QStringLiteral("TelVorwahl"), &s.FTelVorwahl, QString()},
    };
}

// The password limits stand here with the defaults 8 and 3; Load hands them to the user object
// after this table has been read.
QList<KeyDef> appKeysAfterMail(TTessilSettings &s)
{
    return {
        {QStringLiteral("DienstAdresseVerwenden"), &s.FEmailDaten.DienstlicheMailAdresseBenutzen, true},
        {QStringLiteral("SchulMailVerwenden"), &s.FEmailDaten.SchulMailAdresseBenutzen, true},
        {QStringLiteral("KAoAZeigen"), &s.FAnzeigeOptionen.KAoA, true},
        {QStringLiteral("BeginnAlterSiezen"), &s.FBeginnAlterSiezen, 18},
        {QStringLiteral("BeginnNummernBereich"), &s.FAusweisBeginnNummernbereich, qint64(1)},
        {QStringLiteral("ReligionImmerAufZeugnis"), &s.FReligionImmerAufZeugnis, true},
        {QStringLiteral("AlleFaecherAufZeugnis"), &s.FAlleFaecherAufZeugnis, true},
        {QStringLiteral("PrivatesStatistikVerzeichnis"), &s.FPrivatesStatistikVerzeichnis, false},
        {QStringLiteral("TL_Modus"), &s.FTL_Modus, 0},
        {QStringLiteral("WeitereAdressenZeigen"), &s.FAnzeigeOptionen.WeitereAdressen, true},
        {QStringLiteral("FoerdermassnahmenZeigen"), &s.FAnzeigeOptionen.Foerdermassnahmen, true},
        {QStringLiteral("FehlzeitenZeigen"), &s.FAnzeigeOptionen.Fehlzeiten, true},
        {QStringLiteral("DSGVOZeigen"), &s.FAnzeigeOptionen.DSGVO, true},
        {QStringLiteral("VermerkeZeigen"), &s.FAnzeigeOptionen.Vermerke, true},
        {QStringLiteral("ErzieherBeiVolljaehrigkeitDeaktivieren"), &s.FErzieherBeiVolljaehrigkeitDeaktivieren,
         false},
        {QStringLiteral("ReportSchnellzugriffAktiv"), &s.FReportQuickAccess.Allow, false},
        {QStringLiteral("MaxZeichen_ASV"), &s.FMaxASV, 0},
        {QStringLiteral("MaxZeichen_LELS"), &s.FMaxLELS, 0},
        {QStringLiteral("MaxZeichen_AUE"), &s.FMaxAUE, 0},
        {QStringLiteral("MaxZeichen_ESF"), &s.FMaxESF, 0},
        {QStringLiteral("MaxZeichen_ZB"), &s.FMaxZB, 0},
        {QStringLiteral("KennwortLaenge"), &s.FKennwortLaenge, 8},
        {QStringLiteral("KennwortKomplexitaet"), &s.FKennwortKomplexitaet, 3},
    };
}

QList<KeyDef> appKeysLast(TTessilSettings &s)
{
    return {
        {QStringLiteral("FastReportView"), &s.FReportOptionen.FastReportView, false},
        {QStringLiteral("NotenEingabeGesperrt"), &s.FSchulOptionen.NoteneingabeGesperrt, false},
        {QStringLiteral("AbiGruppenprozesseGesperrt"), &s.FSchulOptionen.AbiGruppenprozesseGesperrt, false},
        {QStringLiteral("MontagsProzesse"), &s.FMontagsProzesse, false},
    };
}

QList<KeyDef> userKeysFirst(TTessilSettings &s)
{
    return {
        {QStringLiteral("AutoIndividual"), &s.FAutoIndividual, false},
        {QStringLiteral("CloseWithConfirmIndividual"), &s.FCloseWithConfirmIndividual, false},
        {QStringLiteral("GridRowLines"), &s.FPrivateSettings.RowLines, true},
        {QStringLiteral("GridColLines"), &s.FPrivateSettings.ColLines, true},
        {QStringLiteral("AutoEditDisabled"), &s.FPrivateSettings.AutoEditDisabled, false},
        {QStringLiteral("WeitereKurslehrerZeigen"), &s.FPrivateSettings.KurslehrerZeigen, false},
        {QStringLiteral("SchuelerFotoZeigen"), &s.FFotoOptionen.InHauptfensterZeigen, true},
        {QStringLiteral("StatusWechselOhneFilterung"), &s.FStatusWechselOhneFilterung, false},
        {QStringLiteral("SchnellfilterTessil2"), &s.FPrivateSettings.SchnellfilterTessil2, true},
        {QStringLiteral("MainFormMaximized"), &s.FMainFormMaximized, false},
        {QStringLiteral("StatistikFarbe"), &s.FPrivateSettings.StatistikFarbe, -16777208},
    };
}

// The first two defaults belong together: one lists the database columns, the other their
// captions, both with three entries in the same order.
QList<KeyDef> userKeysSort(TTessilSettings &s)
{
    return {
        {QStringLiteral("SchuelerSortierFelder"), &s.FSchuelerSortierung.SortierFelder,
         QStringLiteral("Klassen.Klasse,Schueler.Name,Schueler.Vorname")},
        {QStringLiteral("SchuelerSortierText"), &s.FSchuelerSortierung.SortierText,
         QStringLiteral("Klasse,Name,Vorname")},
        {QStringLiteral("SchuelerSortierArt"), &s.FSchuelerSortierung.SortierArt, 0},
    };
}

void readKey(const KeyDef &k, const QString &stored)
{
    std::visit(
        [&](auto *field) {
            using T = std::remove_pointer_t<decltype(field)>;
            // The branches must be constexpr, because each is compiled only for its own field
            // type; a text assigned to a bool pointer's target would not compile.
            if constexpr (std::is_same_v<T, bool>)
                *field = TTessilSettings::decodeBool(stored, k.defaultValue.toBool());
            else if constexpr (std::is_same_v<T, int>)
                *field = int(TTessilSettings::decodeInt(stored, k.defaultValue.toInt()));
            else if constexpr (std::is_same_v<T, qint64>)
                *field = TTessilSettings::decodeInt(stored, k.defaultValue.toLongLong());
            else
                *field = TTessilSettings::decodeText(stored, k.defaultValue.toString());
        },
        k.field);
}

// The counterpart of readKey: what is written here has to be read back by the decode function of
// the same type, as 160 becomes "160" and then 160 again.
QString encodeKey(const KeyDef &k)
{
    return std::visit(
        [](auto *field) -> QString {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, bool>)
                return TTessilSettings::encodeBool(*field);
            else if constexpr (std::is_same_v<T, QString>)
                return *field; // the server client escapes it as a JSON string
            else
                return QString::number(*field);
        },
        k.field);
}

} // namespace

void TTessilSettings::ApplikationsKonfigurationLaden()
{
    // A key without a stored value sets its field to the default, so a second loading leaves no
    // stale value in the fields of the tables.
    auto readAll = [this](const QList<KeyDef> &keys) {
        for (const KeyDef &k : keys)
            readKey(k, appValue(k.key));
    };
    readAll(appKeysFirst(*this));
    const QString group = util::GetGroupDir();
    // The default is joined to the group folder without a separator, so it relies on GetGroupDir
    // ending in one. Trailing separators of a stored folder are removed.
    FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis =
        withoutDelimiter(decodeText(appValue(QStringLiteral("DokumentenverwaltungHauptverzeichnis")),
                                    group + QStringLiteral("Dokumentenverwaltung")));
    FReportOptionen.DokumentenVerwaltung_Dateimaske = NormaliseDateimaske(decodeText(
        appValue(QStringLiteral("DokumentenverwaltungDateimaske")), QStringLiteral("<nvgd>\\<f>_<d>")));
    FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis =
        appValue(QStringLiteral("DokumentenverwaltungZeugnisverzeichnis"));
    const QString orte = appValue(QStringLiteral("Nachbarorte"));
    // Splitting an empty text would give a list with one empty entry, hence the test; "A;B" gives
    // two entries.
    FNachbarorte = orte.isEmpty() ? QStringList() : orte.split(QLatin1Char(';'));
    readAll(appKeysMiddle(*this));
    // For this school type the field is fixed to true and the key is not even read; saving skips
    // it likewise.
    if (FSchulformKrz == QLatin1String("G"))
        FZeigeFachMemo = true;
    else
        FZeigeFachMemo = decodeBool(appValue(QStringLiteral("ZeigeFachMemo")), false);
    readAll(appKeysAfterFachMemo(*this));
    FStrassenkatalogBenutzen = false;

    // E-mail: a default SMTP server of Admin.ini wins over the store.
    if (!FEmailDaten.DefaultSMTPServer.isEmpty()) {
        // SSL and StartTLS are not touched here, as Load has already taken them from the same INI
        // file as the server and the port.
        FEmailDaten.SMTPMail = true;
        FEmailDaten.SMTPServer = FEmailDaten.DefaultSMTPServer;
        FEmailDaten.SMTPPort = FEmailDaten.DefaultSMTPPort;
    } else {
        FEmailDaten.SMTPMail = decodeBool(appValue(QStringLiteral("SMTPMail")), false);
        if (FEmailDaten.SMTPMail) {
            rest::TSchulEmailDaten data;
            if (rest() && rest()->SchuleSMTPDatenHolen(data)) {
                FEmailDaten.SMTPServer = data.SMTPServer;
                FEmailDaten.SMTPPort = data.SMTPPort;
                FEmailDaten.SMTPSSL = data.SMTPSSL;
                FEmailDaten.SMTPStartTLS = data.SMTPStartTLS;
            }
            // SMTP without a server cannot send, so it is switched off even though the store says
            // it is on. This also lets SimpleMAPI be considered below.
            if (FEmailDaten.SMTPServer.isEmpty())
                FEmailDaten.SMTPMail = false;
        }
    }
    // The two ways of sending exclude each other: with SMTP on, SimpleMAPI is false whatever is
    // stored.
    FEmailDaten.SimpleMAPI =
        FEmailDaten.SMTPMail ? false : decodeBool(appValue(QStringLiteral("SimpleMAPI")), false);

    readAll(appKeysAfterMail(*this));

    QString backup = appValue(QStringLiteral("Backupverzeichnis"));
    // Used for the folder test only; FBackupVerzeichnis keeps the separators as they were stored.
    const QString backupLocal = QString(backup).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A lone backslash counts as not set, and a folder that no longer exists is replaced by
    // "Sicherungen" in the group folder.
    if (backup.isEmpty() || backup == QLatin1String("\\") || !QFileInfo(backupLocal).isDir())
        backup = group + QStringLiteral("Sicherungen");
    FBackupVerzeichnis = withDelimiter(backup);
    // Creates the default folder when it is not there yet; for an existing folder mkpath changes
    // nothing.
    QDir().mkpath(QString(FBackupVerzeichnis).replace(QLatin1Char('\\'), QLatin1Char('/')));

    readAll(appKeysLast(*this));
    // Three cases: "1" and "0" are the school's explicit choice, and anything else, such as a key
    // not yet stored, leaves it to the school data, where "+" means yes. Load must therefore have
    // read that column before.
    const QString team = appValue(QStringLiteral("TeamTeaching"));
    if (team == QLatin1String("1"))
        FSchulOptionen.TeamTeaching = true;
    else if (team == QLatin1String("0"))
        FSchulOptionen.TeamTeaching = false;
    else
        FSchulOptionen.TeamTeaching = FSchulOptionen.TeamTeachingBeiSchuldaten == QLatin1String("+");
}

// Writes the keys in the order in which they are loaded. There is no rollback, so after false the
// store may hold new values up to the failed key and old ones behind it.
bool TTessilSettings::ApplikationsKonfigurationSpeichern()
{
    rest::TTessilRESTHandler *r = rest();
    if (!r)
        return false;
    // The first failure ends the writing; what was written stays.
    auto put = [r](const QString &key, const QString &value) {
        return r->AppKonfigurationSpeichern(key, value);
    };
    auto putAll = [&](const QList<KeyDef> &keys) {
        for (const KeyDef &k : keys) {
            if (!put(k.key, encodeKey(k)))
                return false;
        }
        return true;
    };
    if (!putAll(appKeysFirst(*this)))
        return false;
    if (!put(QStringLiteral("DokumentenverwaltungHauptverzeichnis"),
             FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis) ||
        !put(QStringLiteral("DokumentenverwaltungDateimaske"),
             FReportOptionen.DokumentenVerwaltung_Dateimaske) ||
        !put(QStringLiteral("DokumentenverwaltungZeugnisverzeichnis"),
             FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis) ||
        !put(QStringLiteral("Nachbarorte"), FNachbarorte.join(QLatin1Char(';'))))
        return false;
    if (!putAll(appKeysMiddle(*this)))
        return false;
    if (FSchulformKrz == QLatin1String("G"))
        FZeigeFachMemo = true;
    else if (!put(QStringLiteral("ZeigeFachMemo"), encodeBool(FZeigeFachMemo)))
        return false;
    if (!putAll(appKeysAfterFachMemo(*this)))
        return false;
    // With a server from Admin.ini none of the SMTP values are stored, so the administrator's
    // choice does not overwrite what the school had entered itself.
    if (FEmailDaten.DefaultSMTPServer.isEmpty()) {
        if (!put(QStringLiteral("SMTPMail"), encodeBool(FEmailDaten.SMTPMail)))
            return false;
        if (FEmailDaten.SMTPMail) {
            rest::TSchulEmailDaten data;
            data.SMTPServer = FEmailDaten.SMTPServer;
            data.SMTPPort = FEmailDaten.SMTPPort;
            data.SMTPSSL = FEmailDaten.SMTPSSL;
            data.SMTPStartTLS = FEmailDaten.SMTPStartTLS;
            r->SchuleSMTPDatenSpeichern(data);
        }
    }
    if (!put(QStringLiteral("SimpleMAPI"), encodeBool(FEmailDaten.SimpleMAPI)))
        return false;
    if (!putAll(appKeysAfterMail(*this)))
        return false;
    if (!put(QStringLiteral("Backupverzeichnis"), FBackupVerzeichnis))
        return false;
    if (!putAll(appKeysLast(*this)))
        return false;
    if (!put(QStringLiteral("TeamTeaching"), encodeBool(FSchulOptionen.TeamTeaching)))
        return false;
    // The colours are kept in memory as INI entries and stored as one text: X=1 and Y=2 become
    // "X=1,Y=2". With no colours the key is not written, so the stored text remains.
    const auto colours = m_memini->sectionValues(QStringLiteral("Farben"));
    if (!colours.isEmpty()) {
        QStringList lines;
        for (const auto &kv : colours)
            lines << kv.first + QLatin1Char('=') + kv.second;
        if (!put(QStringLiteral("FaecherFarben"), lines.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// Needs the application keys first, since FReportQuickAccess.Allow decides whether the button keys
// are requested. The marked students are returned through the parameter and not kept in a field.
void TTessilSettings::BenutzerKonfigurationLaden(int /*benutzer_id*/, QString &markierte_schueler)
{
    for (const KeyDef &k : userKeysSort(*this))
        readKey(k, userValue(k.key));
    for (const KeyDef &k : userKeysFirst(*this))
        readKey(k, userValue(k.key));
    FAutoStartExcel = false;
    if (FReportQuickAccess.Allow) {
        for (int i = 1; i <= 10; ++i) {
            const QString caption = userValue(QStringLiteral("ReportSchnellzugriff_Schaltertext%1").arg(i));
            // The stored keys count from 1 and the lists from 0, so "Vorlage1" fills entry 0. A
            // pair is taken over only when both texts are present and the template file exists.
            const QString templ = userValue(QStringLiteral("ReportSchnellzugriff_Vorlage%1").arg(i));
            // a name without folder lies in the quick-access folder, as the buttons read it
            if (!caption.isEmpty() && !templ.isEmpty() &&
                QFileInfo::exists(SchnellzugriffDatei(templ, StandardReportDir()))) {
                FReportQuickAccess.Captions[i - 1] = caption;
                FReportQuickAccess.Templates[i - 1] = templ;
            }
        }
    }
    markierte_schueler = userValue(QStringLiteral("MarkierteSchueler"));
}

bool TTessilSettings::BenutzerKonfigurationSpeichern(int benutzer_id, const QString &markierte_schueler)
{
    // The number is only a guard against saving without a signed-in user; the keys are written
    // through the server client without it.
    if (benutzer_id <= 0 || !rest())
        return false;
    rest::TTessilRESTHandler *r = rest();
    auto put = [r](const QString &key, const QString &value) {
        return r->BenutzerKonfigurationSpeichern(key, value);
    };
    for (const KeyDef &k : userKeysFirst(*this)) {
        if (!put(k.key, encodeKey(k)))
            return false;
    }
    // While the quick access is not allowed, the button keys are left alone, so a user's stored
    // buttons survive until it is allowed again.
    if (FReportQuickAccess.Allow) {
        for (int i = 1; i <= 10; ++i) {
            if (!put(QStringLiteral("ReportSchnellzugriff_Schaltertext%1").arg(i),
                     FReportQuickAccess.Captions[i - 1]) ||
                !put(QStringLiteral("ReportSchnellzugriff_Vorlage%1").arg(i),
                     FReportQuickAccess.Templates[i - 1]))
                return false;
        }
    }
    if (!put(QStringLiteral("MarkierteSchueler"), markierte_schueler))
        return false;
    for (const KeyDef &k : userKeysSort(*this)) {
        if (!put(k.key, encodeKey(k)))
            return false;
    }
    return true;
}

void TTessilSettings::LoadInterfaceSettings()
{
    util::RegInit();
    FInterfaceSet = util::RegReadCurrentString(QStringLiteral("InterfaceSet"));
    FIconsStyle = util::RegReadCurrentString(QStringLiteral("IconsTheme"));
    // Fills in what the registry did not supply, so both names hold a value after loading.
    CheckInterfaceSettings();
}

// Replaces empty names only; a name that is not empty passes unchecked, whether or not such a
// style exists.
void TTessilSettings::CheckInterfaceSettings()
{
    if (FInterfaceSet.isEmpty())
        FInterfaceSet = QStringLiteral("Luna");
    if (FIconsStyle.isEmpty())
        FIconsStyle = QStringLiteral("Blue");
}

void TTessilSettings::SaveInterfaceSettings()
{
    util::RegInit();
    util::RegWriteCurrentString(QStringLiteral("InterfaceSet"), FInterfaceSet);
    util::RegWriteCurrentString(QStringLiteral("IconsTheme"), FIconsStyle);
}

// Without the warning the removal starts at once. With it, any answer but OK leaves the registry
// and FEraseSettings as they were.
void TTessilSettings::ResetRegistry(bool AShowWarning)
{
    if (AShowWarning &&
        ui::MessageDialog(QStringLiteral("Mit dieser Funktion werden gewisse individuelle Einstellungen "
                                         "(z.B. für die Report-Verwaltung und "
                                         "das Tabellen-Layout) in der Windows-Registry zurückgesetzt. "
                                         "Benutzen Sie diese Funktion, wenn z.B. "
                                         "bei der Ausgabe von Reports eine Zugriffsverletzung auftritt oder "
                                         "die Meldung \"Fehler bei der "
                                         "Bereichsprüfung\" erscheint.\n\rSie sollten dabei wie folgt "
                                         "vorgehen:\n-Starten Sie Tessil, ohne "
                                         "die Reportverwaltung zu öffnen\n-Aktivieren Sie diese "
                                         "Funktion\n-Beenden Sie das Programm und "
                                         "starten Sie es neu"),
                          ui::mtInformation, ui::mbOKCancel) != ui::mrOk)
        return;
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    // Removing a group takes its values and subgroups with it. RegGroupPath turns each key into a
    // path that fits this settings object.
    for (const char *key : {"SOFTWARE\\Tessil3000\\frm_Hauptformular", "SOFTWARE\\Tessil3000\\Reporting",
                            "SOFTWARE\\Tessil3000\\Reporting_neu", "SOFTWARE\\Tessil3000\\Plugins\\RBuilder",
                            "SOFTWARE\\Tessil3000\\AbiGrid", "SOFTWARE\\Tessil3000\\AbschnittGrid"})
        settings->remove(util::RegGroupPath(*settings, QString::fromLatin1(key)));
    // Writes the removals out now instead of leaving that to a later moment chosen by QSettings.
    settings->sync();
    FEraseSettings = true;
}

namespace {
// Fills a field on first use and returns the kept value from then on. The computed text is built
// before the call, so asking for a subfolder also fixes the report folder. A subfolder kept once
// does not follow a later setReportDir.
QString &keep(QString &field, const QString &computed)
{
    if (field.isEmpty())
        field = computed;
    return field;
}

// The stored form of a folder read with the platform separator, without a trailing one.
QString localFolder(const QString &stored)
{
    return withoutDelimiter(NormalizePath(stored));
}

QString subFolder(const QString &folder, const QString &name)
{
    // The ending is trimmed before the join, so "C:/R/" and "C:/R" both give "C:/R/Standard" for
    // the name "Standard".
    return withoutDelimiter(folder) + QLatin1Char('/') + name;
}
} // namespace

QString TTessilSettings::ReportDir()
{
    // The name is appended without a separator, so the group folder has to end in one.
    return keep(FReportOptionen.RV_Schulintern.ReportDir,
                util::GetGroupDir() + QStringLiteral("Tessil-Reports"));
}

QString TTessilSettings::StandardReportDir()
{
    return keep(FReportOptionen.RV_Schulintern.StandardReportDir,
                subFolder(ReportDir(), QStringLiteral("Standard")));
}

QString TTessilSettings::HeaderFooterDir()
{
    return keep(FReportOptionen.RV_Schulintern.HeaderFooterDir,
                subFolder(ReportDir(), QStringLiteral("Header_Footer")));
}

QString TTessilSettings::StandardTexteDir()
{
    return keep(FReportOptionen.RV_Schulintern.StandardTexteDir,
                subFolder(ReportDir(), QStringLiteral("Standardtexte")));
}

QString TTessilSettings::SubreportsDir()
{
    return keep(FReportOptionen.RV_Schulintern.SubreportsDir,
                subFolder(ReportDir(), QStringLiteral("Subreports")));
}

// Changes this folder only. An empty result makes the next ReportDir call compute the default
// again, because keep treats an empty field as not set.
void TTessilSettings::setReportDir(const QString &v)
{
    FReportOptionen.RV_Schulintern.ReportDir = localFolder(v);
}

void TTessilSettings::setStandardReportDir(const QString &v)
{
    FReportOptionen.RV_Schulintern.StandardReportDir = localFolder(v);
}

void TTessilSettings::setHeaderFooterDir(const QString &v)
{
    FReportOptionen.RV_Schulintern.HeaderFooterDir = localFolder(v);
}

void TTessilSettings::setStandardTexteDir(const QString &v)
{
    FReportOptionen.RV_Schulintern.StandardTexteDir = localFolder(v);
}

void TTessilSettings::setSubreportsDir(const QString &v)
{
    FReportOptionen.RV_Schulintern.SubreportsDir = localFolder(v);
}

// More than a getter: it creates the folder when missing and fills FPlugins from the INI file in
// it. Code that needs the plugin list has to call it first.
QString TTessilSettings::PluginDir()
{
    const QString dir = util::GetExeDir() + QStringLiteral("Tessil-Plugins");
    QDir().mkpath(dir);
    const QString iniPath = dir + QStringLiteral("/Tessilplugins.ini");
    // The list is read only while it is empty; otherwise each call would append the same entries
    // again. Of each entry only the value is taken, not its key.
    if (FPlugins.isEmpty() && QFileInfo::exists(iniPath)) {
        const util::IniFile ini(iniPath);
        for (const auto &kv : ini.sectionValues(QStringLiteral("Plugins")))
            FPlugins << kv.second;
    }
    return dir;
}
