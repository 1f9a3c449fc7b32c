// Linked only into the sanitized build's programs that load real pages. Qt WebEngine's own
// code deletes some objects through a base without a virtual destructor; that is the
// library's, not ours, and would end every such test. The run's ASAN_OPTIONS still apply
// on top of these defaults.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
