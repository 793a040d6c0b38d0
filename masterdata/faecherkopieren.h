#pragma once

// The subject copy between two learning sections. Group processing sits above this library, so
// it installs its full copy (course continuation through the course matcher) at program start;
// until then, and in tests, the plain copy below serves: subjects without a course only.

#include <QString>
#include <functional>
#include <memory>

namespace db {
class Connection;
}

// One side of a subject copy.
struct TFachKopierInfo
{
    int Schueler_ID = 0;
    int Abschnitt_ID = 0;
    int Schuljahresabschnitts_ID = 0;
    QString Faecher;    // subject IDs each enclosed in "-"; empty: no filter
    QString Gliederung; // carried along
};

class TFachKopierer
{
public:
    virtual ~TFachKopierer() = default;
    // Copies the subject rows (no projections) of one section into another. The number of rows
    // inserted; 0 when nothing was copied; below 0 after a failed statement (Fehler tells it).
    virtual int FaecherKopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool KopiereBem,
                                bool PruefeFaecher, bool ForceCopyK, bool ForceCopyF, bool FNurWennLeer) = 0;
    QString Fehler;
};

using TFachKopiererFabrik = std::function<std::unique_ptr<TFachKopierer>(db::Connection *)>;

// Group processing installs its copy here; an empty factory brings back the plain copy.
void setFachKopiererFabrik(TFachKopiererFabrik fabrik);
// A copier on the connection: the installed one, else the plain copy.
std::unique_ptr<TFachKopierer> FachKopiererErzeugen(db::Connection *connection);

// Copies only into a section without subject rows and only rows without a course; rows with a
// course are left to the full copy. Statements are prepared once per copier.
class TEinfacherFachKopierer : public TFachKopierer
{
public:
    explicit TEinfacherFachKopierer(db::Connection *connection);
    ~TEinfacherFachKopierer() override;
    int FaecherKopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool KopiereBem,
                        bool PruefeFaecher, bool ForceCopyK, bool ForceCopyF, bool FNurWennLeer) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
