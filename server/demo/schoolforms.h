#pragma once

// What tells the demo school forms apart: grade levels with their tracks, branches,
// regulations, subjects and the school's names. Data only; the generator walks it.

#include <QString>
#include <QStringList>
#include <vector>

namespace ovrak::demo {

// BA: the general-school generator (levels 5 to 10 as at R) under the form BA, whose grade-module
// files the program writes itself.
enum class SchoolForm { G, R, GE, GY, BK, WB, BA };

// The names of --school-form, in the order of the help text.
QStringList schoolFormNames();
bool schoolFormFromName(const QString &name, SchoolForm *form);
QString schoolFormName(SchoolForm form);

// Upper-school phase of a grade level: its half-years are EF.1/EF.2, Q1.x, Q2.x.
enum Phase { NoPhase = 0, EF = 1, Q1 = 2, Q2 = 3 };

struct LevelDef
{
    const char *asd;    // ASDJahrgang
    const char *intern; // InternKrz, unique in the school
    const char *prefix; // class name (upper school) or its prefix (followed by a letter)
    const char *bez;
    const char *sek; // SekStufe
    const char *sgl; // branch
    const char *po;  // examination regulation of its classes
    int grade;       // school year 1..13: subject ranges and ages
    int phase;
    bool graded; // grade rows carry marks (not in the entry phase of the primary school)
};

// A chain of grade levels that a student walks through, one per school year.
struct TrackDef
{
    std::vector<int> levels; // indexes into SchoolProfile::levels
    int weight;              // share of the students
    const char *fachklasse;  // vocational class of the track (BK), else nullptr
};

struct BranchDef
{
    const char *sgl;
    const char *schulform;  // Schulform (long text)
    const char *schulform2; // Schulform2 (short text)
    int bkIndex;            // 0: none
};

struct FachklasseDef
{
    const char *kennung;
    const char *bezeichnung;
    const char *fks;
    const char *ap;
    int bkIndex;
    const char *lernfelder;
};

enum SubjectRole {
    Core,
    SecondLanguage,
    Religion,
    Science,
    Society,
    Arts,
    Other,
    Literature, // upper school, instead of arts in Q1 for some
    PracticalMusic,
    ProjectCourse,
    DeepeningCourse,
    NewLanguage, // foreign language begun in EF
    Vocational
};

struct SubjectDef
{
    const char *krz;
    const char *bez;
    const char *statistikKrz; // nullptr: no statistics key that a rule compares
    const char *feld;         // Aufgabenfeld
    int fromGrade, toGrade, hours;
    SubjectRole role;
    bool sprache;
    const char *forms; // school forms that teach it, ";"-separated ("*": all general schools)
    const char *unterrichtssprache = nullptr; // bilingual subject: its language
    // Languages at secondary schools carry the grade they begin with.
    const char *statistikSek = nullptr;
};

struct SchoolProfile
{
    SchoolForm form;
    const char *krz, *nr, *bez;
    const char *name1, *name2, *name3;
    const char *domain;
    int schulNr;
    std::vector<LevelDef> levels;
    std::vector<TrackDef> tracks;
    std::vector<BranchDef> branches;
    std::vector<FachklasseDef> fachklassen;
    bool upperSchool; // SchuelerAbitur rows for EF, Q1 and Q2
    int entryAge;     // age at the first level of the main track
};

const SchoolProfile &schoolProfile(SchoolForm form);
const std::vector<SubjectDef> &demoSubjects();
bool subjectTaught(const SubjectDef &s, SchoolForm form);

} // namespace ovrak::demo
