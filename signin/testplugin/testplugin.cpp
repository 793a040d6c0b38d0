// A stand-in plug-in library exporting every entry name. Each call appends one line "name|args" to
// the file named by TESSIL_TESTPLUGIN_PROTOKOLL, so tests see what was called with what. Copy it into
// the program folder under a role's file name (e.g. libtessil-kursplan.so) to try the menus.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Does nothing when the variable is unset or empty, or when the file cannot be opened. Opening in
// append mode and closing after each line keeps earlier lines and lets a test read the file while
// the library is still loaded.
void protokoll(const std::string &zeile)
{
    const char *datei = std::getenv("TESSIL_TESTPLUGIN_PROTOKOLL");
    if (!datei || !*datei)
        return;
    if (FILE *f = std::fopen(datei, "a")) {
        std::fprintf(f, "%s\n", zeile.c_str());
        std::fclose(f);
    }
}

std::string u8(const char16_t *t)
{
    std::string out;
    for (; t && *t; ++t)
        out += *t < 0x80 ? char(*t) : '?';
    return out;
}

} // namespace

// extern "C" keeps the names unmangled, so they can be looked up as written; the attribute exports
// them even when the build hides symbols by default.
#define EXPORT extern "C" __attribute__((visibility("default")))

// The texts must not be null, because they are appended to a std::string. A call may log
// "KursPlanOeffnen|Q1|2|/tmp|17|1".
EXPORT void KursPlanOeffnen(const char *jahrgang, int abschnitt, const char *verzeichnis, int schuelerID, bool force)
{
    protokoll(std::string("KursPlanOeffnen|") + jahrgang + "|" + std::to_string(abschnitt) + "|" + verzeichnis + "|" +
              std::to_string(schuelerID) + "|" + (force ? "1" : "0"));
}
EXPORT void KursPlanSchliessen()
{
    protokoll("KursPlanSchliessen");
}
EXPORT void Prognos_Init()
{
    protokoll("Prognos_Init");
}
EXPORT void Prognos_FachNote(const char *statKrz, const char *kursart, const char *note)
{
    protokoll(std::string("Prognos_FachNote|") + statKrz + "|" + kursart + "|" + note);
}
EXPORT void Prognos_LernbereichsNote(const char *lernbereich, const char *note)
{
    protokoll(std::string("Prognos_LernbereichsNote|") + lernbereich + "|" + note);
}
// The result is a string literal: it stays valid while the library is loaded, and the caller must
// not free it.
EXPORT const char *Prognos_Ergebnis()
{
    protokoll("Prognos_Ergebnis");
    return "Prognose erstellt";
}
EXPORT void KonferenzDialog(const char *db, const char *intern, const char *gruppe, int schulnr)
{
    protokoll(std::string("KonferenzDialog|") + db + "|" + intern + "|" + gruppe + "|" + std::to_string(schulnr));
}
EXPORT void ExpOrtAbiturErgebnisse(const char *db, const char *gruppe, int schulnr)
{
    protokoll(std::string("ExpOrtAbiturErgebnisse|") + db + "|" + gruppe + "|" + std::to_string(schulnr));
}
EXPORT void ExpOrtZP10(const char *db, const char *gruppe, int schulnr)
{
    protokoll(std::string("ExpOrtZP10|") + db + "|" + gruppe + "|" + std::to_string(schulnr));
}
EXPORT void ExpOrtArdune(const char *db, const char *gruppe, int schulnr)
{
    protokoll(std::string("ExpOrtArdune|") + db + "|" + gruppe + "|" + std::to_string(schulnr));
}
EXPORT void ExpOrtVantrel(const char *db, const char *gruppe, const char *sql, int schulnr)
{
    protokoll(std::string("ExpOrtVantrel|") + db + "|" + gruppe + "|" + sql + "|" + std::to_string(schulnr));
}
// Takes UTF-16 texts, unlike the other entries, and accepts null for them because u8 does.
EXPORT void StArteGUV(const char16_t *db, const char16_t *gruppe, int schuelerID)
{
    protokoll("StArteGUV|" + u8(db) + "|" + u8(gruppe) + "|" + std::to_string(schuelerID));
}
