#pragma once

// The marked students of group processing: one list for the whole program. The student list
// marks its rows from it and the session start fills it from the user's settings; group
// processing owns it once it exists.

class TIntegerList;

TIntegerList &MarkierteSchueler();

// The temporary list beside the marked students: students collected by hand for a while (shown
// in bold in the student list); it lives as long as the program and is not stored.
TIntegerList &TempSchuelerListe();
