// The version block's numbers and texts (autorun.rc). make-medium.sh writes the publisher's
// own before these, in its copy of this folder; what it is not given stays as here.
#ifndef AUTORUN_VERSION
#define AUTORUN_VERSION 1, 0, 0, 0
#define AUTORUN_VERSION_TEXT "1.0.0.0"
#endif
#ifndef AUTORUN_PRODUCT
#define AUTORUN_PRODUCT "autorun"
#endif
#ifndef AUTORUN_DESCRIPTION
#define AUTORUN_DESCRIPTION "Install medium start-up window"
#endif
// AUTORUN_COMPANY and AUTORUN_COPYRIGHT are written only when given: no publisher by default.
