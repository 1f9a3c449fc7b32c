// Placeholder until the reader lands.
extern "C" const char16_t* GetCopyRight_() { return u"Tabulon"; }
