# A faster linker than the default one when the compiler can use it: lld
# (installed with the checked build's clang) or else gold, which comes with
# binutils. Each test program links Qt and the product's libraries, under the
# sanitizers as well; the default linker took about four times as long.
include(CheckLinkerFlag)
option(KORVELLA_FAST_LINKER "Link with lld or gold where the compiler supports it" ON)
if(KORVELLA_FAST_LINKER)
  foreach(linker lld gold)
    check_linker_flag(CXX -fuse-ld=${linker} KORVELLA_LINKER_${linker})
    if(KORVELLA_LINKER_${linker})
      add_link_options(-fuse-ld=${linker})
      break()
    endif()
  endforeach()
endif()
