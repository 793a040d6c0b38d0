// Carries the libraries' shared precompiled header (see TESSIL_PCH in TessilModule.cmake).
