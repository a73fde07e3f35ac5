// Stand-in until the forms land.
#include "app/forms.h"

void Courier_Form() {}
void Distro_Form() {}
void Util_Form() {}
