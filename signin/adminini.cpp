/*
 * Holds two sets of settings with one shared object each: a read-only view of the administrator's
 * INI file, and the report options written to the current user's registry store. Connect must run
 * before the reader yields values from the file; until then the read methods return the caller's
 * default. ReportOptionen hands out the object that ReportOptionenSpeichern writes, so changes
 * made through that reference are what gets stored.
 */
#include "signin/adminini.h"

#include <QDir>
#include <QSettings>

#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "core/util/startmodules.h"

TAdminIniReader *AdminIniReader = nullptr;

// Repeated calls return the same reader; after destroyAdminIniReader the pointer is null again, so
// a later call makes a new, unconnected one.
TAdminIniReader *createAdminIniReader()
{
    if (!AdminIniReader)
        AdminIniReader = new TAdminIniReader;
    return AdminIniReader;
}

void destroyAdminIniReader()
{
    delete AdminIniReader;
    AdminIniReader = nullptr;
}

TESSIL_START_MODULE(
    "uAdminIniReader", [] { createAdminIniReader(); }, destroyAdminIniReader);

TAdminIniReader::TAdminIniReader() = default;
// Defined here because the header only forward-declares IniFile, and unique_ptr needs the full
// type to delete it.
TAdminIniReader::~TAdminIniReader() = default;

void TAdminIniReader::Connect(const QString &admin_dir)
{
    if (FMemIni)
        return;
    FAdminDir = admin_dir;
    // Either separator counts as an ending: "C:\Admin" becomes "C:\Admin/", while "C:\Admin\"
    // stays as it is.
    if (!FAdminDir.endsWith(QLatin1Char('/')) && !FAdminDir.endsWith(QLatin1Char('\\')))
        FAdminDir += QLatin1Char('/');
    // The file is found in any spelling of its name; a missing one reads as empty.
    FMemIni = std::make_unique<util::IniFile>(util::AdminIniPath(FAdminDir));
}

bool TAdminIniReader::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return FMemIni ? FMemIni->readBool(section, key, defaultValue) : defaultValue;
}

int TAdminIniReader::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return FMemIni ? FMemIni->readInteger(section, key, defaultValue) : defaultValue;
}

QString TAdminIniReader::ReadString(const QString &section, const QString &key,
                                    const QString &defaultValue) const
{
    return FMemIni ? FMemIni->readString(section, key, defaultValue) : defaultValue;
}

QString TAdminIniReader::SchulMailDomain() const
{
    // Trimmed first, so that a blank in front of the "@" does not keep the loop from finding it.
    QString domain =
        ReadString(QStringLiteral("EMail"), QStringLiteral("SchulMailDomain"), QString()).trimmed();
    // "@schule.kelv.de" and "schule.kelv.de" mean the same.
    while (domain.startsWith(QLatin1Char('@')))
        domain.remove(0, 1);
    return domain;
}

TReportOptions &ReportOptionen()
{
    static TReportOptions options;
    return options;
}

namespace {
const QString kReportKey = QStringLiteral("Software\\Tessil3000\\RepOrting_Neu");
}

void ReportOptionenLaden()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    const QString group = util::RegGroupPath(*settings, kReportKey);
    settings->beginGroup(group);
    settings->endGroup();
}

void ReportOptionenSpeichern()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    if (!settings->isWritable())
        return;
    const TReportOptions &o = ReportOptionen();
    settings->beginGroup(util::RegGroupPath(*settings, kReportKey));
    auto put = [&](const char *name, const QVariant &v) {
        // setValue writes relative to the open group, so every put must run between beginGroup and
        // endGroup.
        settings->setValue(util::RegValueName(*settings, QString::fromLatin1(name)), v);
    };
    put("BerichtsbaumImmerZeigen", o.BerichtsbaumImmerZeigen);
    put("RAPCodePruefen", o.RAPCodePruefen);
    put("ChmHilfe", o.ChmHilfe);
    put("EigenerDokumentenName", o.EigenerDokumentenName);
    put("EigenesDokumentenverzeichnis", o.EigenesDokumentenverzeichnis);
    put("StandardDokumentenverzeichnis", o.StandardDokumentenverzeichnis);
    put("RepOrtsKonvertieren", o.RepOrtsKonvertieren);
    put("LookupCache", o.LookupCache);
    put("ReloadPrinters", o.ReloadPrinters);
    put("UserName", o.UserName);
    settings->endGroup();
    settings->sync();
}
