# Sourced by the project's scripts, before they install or build anything:
#   usage           prints the calling script's header comment (the lines
#                   after the #! line, up to the first that is not a comment)
#   refuse TEXT     says TEXT and the script's usage line in one line on
#                   stderr, and exits 2
#   no_arguments "$@"  for a script that takes none: --help prints the
#                   usage and exits 0; anything else is refused
#   only_flag FLAG "$@"  for a script that takes FLAG alone or nothing:
#                   sets flag_given to true or false; --help prints the
#                   usage and exits 0; anything else is refused
usage() { sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p}}' "$0"; }
refuse() {
  local line
  line=$(sed -n 's/^# Usage: *//p' "$0" | head -n 1)
  echo "$(basename "$0"): $1; usage: ${line:-$(basename "$0")} (--help says more)" >&2
  exit 2
}
no_arguments() {
  case ${1-} in
    "") [[ $# -eq 0 ]] || refuse "unknown argument ''" ;;
    -h | --help) usage; exit 0 ;;
    *) refuse "unknown argument '$1'" ;;
  esac
}
only_flag() {
  local flag=$1
  shift
  flag_given=false
  case ${1-} in
    "$flag") flag_given=true; shift ;;
    -h | --help) usage; exit 0 ;;
  esac
  [[ $# -eq 0 ]] || refuse "unknown argument '$1'"
}
