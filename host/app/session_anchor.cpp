// Anchor of the application face library until the session lands.
namespace qn_host_app { int anchor_symbol = 0; }
