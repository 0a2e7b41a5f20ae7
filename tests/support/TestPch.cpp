// Owns the precompiled headers that every test suite reuses.
