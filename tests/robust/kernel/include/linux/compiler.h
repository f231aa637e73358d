/* SPDX-License-Identifier: GPL-2.0 */
#ifndef __LINUX_COMPILER_H
#define __LINUX_COMPILER_H

#include <linux/types.h>

/*
 * Optimization barrier: see entry_64.S. and the notes in
 * Documentation/process/volatile-considered-harmful.rst, i.e. the
 * rules for READ_ONCE(), e.g. on alpha. Values are 1..N.
 */
#define barrier() __asm__ __volatile__("": : :"memory")

# define likely(x)	__builtin_expect(!!(x), 1)
# define unlikely(x)	__builtin_expect(!!(x), 0)

#define __READ_ONCE(x)	(*(const volatile typeof(x) *)&(x))

#define READ_ONCE(x)							\
({									\
	compiletime_assert_rwonce_type(x);				\
	__READ_ONCE(x);							\
})

#define WRITE_ONCE(x, val)						\
do {									\
	*(volatile typeof(x) *)&(x) = (val);				\
} while (0)

#endif /* __LINUX_COMPILER_H */
