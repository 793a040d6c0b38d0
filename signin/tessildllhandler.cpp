/*
 * Passes calls on to optional shared libraries in one folder. The constructor records which role
 * files exist, and each operation then asks eintrag() for its entry point, which loads the library
 * if needed and yields nullptr when it can't be used, so the call is skipped. The handles, the
 * active flags and the reported flags are arrays indexed by the TPlugin value. One handler lives
 * in a function-local static pointer; TessilDLLHandler() only reads it, so
 * TessilDLLHandlerErzeugen() has to run first.
 */
#include "signin/tessildllhandler.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

#include "core/util/installpaths.h"

namespace {

using FnKursPlanOeffnen = void (*)(const char *, int, const char *, int, bool);
using FnOhne = void (*)();
using FnDreiTexte = void (*)(const char *, const char *, const char *);
using FnZweiTexte = void (*)(const char *, const char *);
using FnErgebnis = const char *(*)();
using FnKonferenz = void (*)(const char *, const char *, const char *, int);
using FnExpOrt = void (*)(const char *, const char *, int);
using FnVantrel = void (*)(const char *, const char *, const char *, int);
using FnGUV = void (*)(const char16_t *, const char16_t *, int);

// F must match the extern "C" signature listed in the header exactly, since nothing checks it
// here. A null pointer stays null through the cast, so callers can test the result directly.
template <typename F>
F als(void *p)
{
    return reinterpret_cast<F>(p);
}

// Returns a reference to the pointer, so the functions at the end of the file can set and clear it
// as well as read it.
TTessilDLLHandler *&global()
{
    static TTessilDLLHandler *h = nullptr;
    return h;
}

} // namespace

QString TTessilDLLHandler::Dateiname(TPlugin rolle)
{
    switch (rolle) {
    case TPlugin::Kurs:
        return QStringLiteral("libtessil-kursplan.so");
    case TPlugin::Prognos:
        return QStringLiteral("libtessil-prognose.so");
    case TPlugin::Konferenz:
        return QStringLiteral("libtessil-konferenz.so");
    case TPlugin::AbiturExpOrt:
        return QStringLiteral("libtessil-abiturexport.so");
    case TPlugin::ZP10ExpOrt:
        return QStringLiteral("libtessil-zp10export.so");
    case TPlugin::ArduneExpOrt:
        return QStringLiteral("libtessil-ardune.so");
    case TPlugin::VantrelExpOrt:
        return QStringLiteral("libtessil-vantrel.so");
    case TPlugin::GUV:
        return QStringLiteral("libtessil-guv.so");
    }
    return {};
}

// The flags are taken once: a library copied in later stays inactive until a new handler is
// created. An active flag only says that something with that name exists; eintrag() can still
// refuse it, for instance a symbolic link.
TTessilDLLHandler::TTessilDLLHandler(const QString &programmOrdner)
    : FTessilPfad(programmOrdner.isEmpty() ? util::GetExeDir() : programmOrdner)
{
    for (int i = 0; i < kRollen; ++i) {
        const auto r = TPlugin(i);
        // The accident-insurance report has no caller: its flag stays off.
        if (r != TPlugin::GUV)
            FAktiv[size_t(i)] = QFileInfo::exists(QDir(FTessilPfad).filePath(Dateiname(r)));
    }
}

TTessilDLLHandler::~TTessilDLLHandler()
{
    // Resolved directly on the handle and not through eintrag(), so a library that was not in use
    // isn't loaded just to be closed.
    if (Geladen(TPlugin::Kurs))
        if (auto f = reinterpret_cast<FnOhne>(FHandles[size_t(TPlugin::Kurs)]->resolve("KursPlanSchliessen")))
            f();
    for (auto &h : FHandles)
        if (h) {
            // Destroying a QLibrary doesn't unload the library, so unload() has to come before
            // reset().
            h->unload();
            h.reset();
        }
}

bool TTessilDLLHandler::Geladen(TPlugin rolle) const
{
    return FHandles[size_t(rolle)] != nullptr;
}

// One flag per role covers every reason. After a missing entry point has been logged, a second
// missing one in the same library stays silent.
void TTessilDLLHandler::fehler(TPlugin rolle, const QString &text)
{
    bool &gemeldet = FGemeldet[size_t(rolle)];
    if (gemeldet)
        return;
    gemeldet = true;
    qWarning().noquote() << QStringLiteral("Plug-in \"%1\" wird nicht benutzt: %2").arg(Dateiname(rolle), text);
}

void *TTessilDLLHandler::eintrag(TPlugin rolle, const char *name)
{
    if (!aktiv(rolle))
        return nullptr;
    auto &handle = FHandles[size_t(rolle)];
    if (!handle) {
        // Only the program folder's own file, never the library search path.
        const QString pfad = QDir(FTessilPfad).absoluteFilePath(Dateiname(rolle));
        const QFileInfo fi(pfad);
        // isFile() follows links and would accept a link to a regular file, so the link itself is
        // tested first.
        if (fi.isSymLink() || !fi.isFile()) {
            fehler(rolle, QStringLiteral("keine gewöhnliche Datei"));
            return nullptr;
        }
        if (fi.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
            fehler(rolle, QStringLiteral("die Datei ist für Gruppe oder andere beschreibbar"));
            return nullptr;
        }
        auto lib = std::make_unique<QLibrary>(pfad);
        if (!lib->load()) {
            fehler(rolle, lib->errorString());
            return nullptr;
        }
        // Stored only after a successful load, so a non-null handle means loaded. After a failure
        // it stays null and the next call tries again, without a second log line.
        handle = std::move(lib);
    }
    void *f = reinterpret_cast<void *>(handle->resolve(name));
    // The library stays loaded here, so its other entry points remain usable.
    if (!f)
        fehler(rolle, QStringLiteral("der Einsprungpunkt \"%1\" fehlt").arg(QLatin1String(name)));
    return f;
}

void TTessilDLLHandler::KursplanOeffnen(const QString &jahrgang, int abschnitt, qint64 schuelerID, bool forceShow)
{
    // The UTF-8 buffers are temporaries that live until the end of the call statement; the plug-in
    // has to copy any text it wants to keep. The same holds for the other operations that convert
    // with toUtf8(). The directory is whatever setBlockungsverzeichnis() stored last, empty if it
    // was not called.
    if (auto f = als<FnKursPlanOeffnen>(eintrag(TPlugin::Kurs, "KursPlanOeffnen")))
        f(jahrgang.toUtf8().constData(), abschnitt, FBlockungsverzeichnis.toUtf8().constData(), int(schuelerID),
          forceShow);
}

void TTessilDLLHandler::PrognosInit()
{
    if (auto f = als<FnOhne>(eintrag(TPlugin::Prognos, "Prognos_Init")))
        f();
}

void TTessilDLLHandler::PrognoSFachNote(const QByteArray &statKrz, const QByteArray &kursart, const QByteArray &note)
{
    if (auto f = als<FnDreiTexte>(eintrag(TPlugin::Prognos, "Prognos_FachNote")))
        f(statKrz.constData(), kursart.constData(), note.constData());
}

void TTessilDLLHandler::PrognosLernbereichsNote(const QByteArray &lernbereich, const QByteArray &note)
{
    if (auto f = als<FnZweiTexte>(eintrag(TPlugin::Prognos, "Prognos_LernbereichsNote")))
        f(lernbereich.constData(), note.constData());
}

// The text is copied at once, so the result doesn't depend on the plug-in's own buffer. Empty can
// mean an unusable library, a null result or an empty text.
QByteArray TTessilDLLHandler::Prognosergebnis()
{
    if (auto f = als<FnErgebnis>(eintrag(TPlugin::Prognos, "Prognos_Ergebnis")))
        if (const char *t = f())
            return QByteArray(t);
    return {};
}

void TTessilDLLHandler::KonferenzdialogZeigen(const QString &dbConnStr, const QString &internConnStr,
                                              const QString &groupDir, int schulnummer)
{
    if (auto f = als<FnKonferenz>(eintrag(TPlugin::Konferenz, "KonferenzDialog")))
        f(dbConnStr.toUtf8().constData(), internConnStr.toUtf8().constData(), groupDir.toUtf8().constData(),
          schulnummer);
}

void TTessilDLLHandler::AbiturErgebnisseExpOrtieren(const QString &dbConnStr, const QString &groupDir, int schulnummer)
{
    if (auto f = als<FnExpOrt>(eintrag(TPlugin::AbiturExpOrt, "ExpOrtAbiturErgebnisse")))
        f(dbConnStr.toUtf8().constData(), groupDir.toUtf8().constData(), schulnummer);
}

void TTessilDLLHandler::ZP10ErgebnisseExpOrtieren(const QString &dbConnStr, const QString &groupDir, int schulnummer)
{
    if (auto f = als<FnExpOrt>(eintrag(TPlugin::ZP10ExpOrt, "ExpOrtZP10")))
        f(dbConnStr.toUtf8().constData(), groupDir.toUtf8().constData(), schulnummer);
}

void TTessilDLLHandler::ArduneExpOrtieren(const QString &dbConnStr, const QString &groupDir, int schulnummer)
{
    if (auto f = als<FnExpOrt>(eintrag(TPlugin::ArduneExpOrt, "ExpOrtArdune")))
        f(dbConnStr.toUtf8().constData(), groupDir.toUtf8().constData(), schulnummer);
}

void TTessilDLLHandler::VantrelExpOrtieren(const QString &dbConnStr, const QString &groupDir, const QString &sqlText,
                                           int schulnummer)
{
    if (auto f = als<FnVantrel>(eintrag(TPlugin::VantrelExpOrt, "ExpOrtVantrel")))
        f(dbConnStr.toUtf8().constData(), groupDir.toUtf8().constData(), sqlText.toUtf8().constData(), schulnummer);
}

void TTessilDLLHandler::GUVStArten(const QString &dbConnStr, const QString &groupDir, int schuelerID)
{
    if (!GUVAktiv())
        return;
    // utf16() points into the caller's strings, which outlive the call, so no converted copies are
    // needed; the cast only changes the 16-bit character type.
    if (auto f = als<FnGUV>(eintrag(TPlugin::GUV, "StArteGUV")))
        f(reinterpret_cast<const char16_t *>(dbConnStr.utf16()), reinterpret_cast<const char16_t *>(groupDir.utf16()),
          schuelerID);
}

TTessilDLLHandler *TessilDLLHandler()
{
    return global();
}

TTessilDLLHandler &TessilDLLHandlerErzeugen()
{
    if (!global())
        global() = new TTessilDLLHandler;
    return *global();
}

// Clearing the pointer lets a later TessilDLLHandlerErzeugen() build a new handler, which looks at
// the folder again. Without a handler this does nothing.
void TessilDLLHandlerFreigeben()
{
    delete global();
    global() = nullptr;
}
