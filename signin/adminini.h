#pragma once

// Values an administrator presets for the school in "Admin.ini" of the administrator folder,
// and the per-user report options kept in the registry store.

#include <QString>
#include <memory>

namespace util {
class IniFile;
}

class TAdminIniReader
{
public:
    TAdminIniReader();
    ~TAdminIniReader();
    TAdminIniReader(const TAdminIniReader &) = delete;
    TAdminIniReader &operator=(const TAdminIniReader &) = delete;

    // Loads "Admin.ini" of the folder once; later calls change nothing.
    void Connect(const QString &admin_dir);
    bool IsConnected() const { return FMemIni != nullptr; }
    QString AdminDir() const { return FAdminDir; }

    // Booleans: "0" false, any other integer true, anything else the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;

    // The state's official mail domain of its schools (section "EMail", key "SchulMailDomain"),
    // from which a school of the state without an address gets "<Schulnummer>@<Domain>";
    // empty when the installation sets none.
    QString SchulMailDomain() const;

private:
    std::unique_ptr<util::IniFile> FMemIni;
    QString FAdminDir;
};

extern TAdminIniReader *AdminIniReader;
TAdminIniReader *createAdminIniReader();
void destroyAdminIniReader();

// Report options of the signed-in person ("Software\Tessil3000\RepOrting_Neu").
struct TReportOptions
{
    bool BerichtsbaumImmerZeigen = true;
    bool RAPCodePruefen = false;
    bool ChmHilfe = true;
    bool EigenerDokumentenName = false;
    bool EigenesDokumentenverzeichnis = false;
    bool StandardDokumentenverzeichnis = true;
    bool RepOrtsKonvertieren = false;
    bool LookupCache = false;
    bool ReloadPrinters = false;
    QString UserName;
};

TReportOptions &ReportOptionen();
// Opens (creates) the key; the options keep their initial values.
void ReportOptionenLaden();
// Writes all ten values; a store that cannot be written is skipped silently.
void ReportOptionenSpeichern();
