/* SPDX-License-Identifier: GPL-2.0 */
#ifndef _LINUX_TYPES_H
#define _LINUX_TYPES_H

#ifndef __ASSEMBLY__

/* Supplies the basic integer types, long limits and list links that the list macros and string
   routines build on. */
typedef unsigned char		u8;
typedef unsigned short		u16;
typedef unsigned int		u32;
typedef unsigned long long	u64;
typedef unsigned long		size_t;

typedef _Bool			bool;

enum {
	false	= 0,
	true	= 1
};

/* Shifting the unsigned all-ones value brings in a zero at the top, so the cast to long stays
   positive. */
#define LONG_MAX	((long)(~0UL >> 1))
#define LONG_MIN	(-LONG_MAX - 1)

struct list_head {
	struct list_head *next, *prev;
};

struct task_struct;

#endif /*  __ASSEMBLY__ */
#endif /* _LINUX_TYPES_H */
