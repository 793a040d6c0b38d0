#pragma once

// Asks whether a student's subject row (or a partial grade under it) exists already in a
// term, so that importers and the subject copy update it instead of adding a second one. The
// answer is the existing row's ID, or 0.

#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Connection;
class Statement;
} // namespace db

class TFachPruefer
{
public:
    TFachPruefer();
    ~TFachPruefer();
    TFachPruefer(const TFachPruefer &) = delete;
    TFachPruefer &operator=(const TFachPruefer &) = delete;

    // Stores the connection and prepares the three questions on it.
    void Connection(db::Connection *connection);
    db::Connection *Connection() const { return FCon; }

    // The subject row to reuse in the learning section a_id, or 0.
    int Vorhanden(int a_id, int f_id, int k_id, const QString &kaa);
    // The student's only subject row of the subject in the term (any section), or 0.
    int Vorhanden2(int s_id, int sja_id, int fach_id);
    // The first partial grade of the kind under the student's rows of the subject in the term, or 0.
    int TeilleistungVorhanden(int s_id, int sja_id, int fach_id, int art_id);

    bool DoppelEintragVermeiden = false;
    int Schulnr = 0;

private:
    bool vorbereiten();
    void listenLeeren();

    db::Connection *FCon = nullptr;
    int m_hook = -1;
    std::unique_ptr<db::Statement> FqryAbschnitt, FqrySchueler, FqryTeilleistung;
    QStringList slKA, slKU, slID;
};

// The program's one checker; the main window gives it its connection and setting.
TFachPruefer *FachPruefer();
void FachPrueferFreigeben();
