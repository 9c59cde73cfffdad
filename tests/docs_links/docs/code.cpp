// A stand-in source file, for the functions named beside it.
void Page::Draw() {}
