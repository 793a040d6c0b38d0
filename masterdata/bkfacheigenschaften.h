#pragma once

// The subject properties for the vocational examination objects of the student records, which
// cannot include the master data: installed at program start, or by a test that calls this.
void BKFachEigenschaftenInstallieren();
