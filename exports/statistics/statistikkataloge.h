#pragma once

// The server catalogues the statistics tables look codes up in, for runs outside the program
// (the program has them from its sign-in): from ovrak-server, or from the catalogue documents
// of a folder.

#include <QString>

namespace rest {
class TDM_REST;
class TTessilRESTHandler;
} // namespace rest

// Reform pedagogy, general features, promotion notes, kinds of origin, the teachers' reasons of
// arrival and departure and the admitted course kinds, filtered to the school form; false with
// the server's messages in `fehler`.
bool StatistikKatalogeHolen(rest::TTessilRESTHandler &rest, rest::TDM_REST &dm, const QString &schulform,
                            QString *fehler);
// The same catalogues from the documents of a folder laid out as the server's sources (types/,
// lists/).
bool StatistikKatalogeEinlesen(const QString &ordner, rest::TDM_REST &dm, const QString &schulform,
                               QString *fehler);
