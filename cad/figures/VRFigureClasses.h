#pragma once
// The library's own figure classes as one registration, run by every
// drawing's constructor so that the figure factory and the tools find them.

/// Registers the library's figure classes in their fixed order (each once).
void RegisterLibraryFigureClasses();
