// Anchor translation unit: gives the static library and the module a source
// of their own so both targets exist before any other file does.
namespace qn_anchor { int anchor_symbol = 0; }
